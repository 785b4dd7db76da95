#include <PictureReadAhead.h>

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <ExifOrientation.h>
#include <JpegCoefficients.h>
#include <JpegHeader.h>
#include <JpegPixels.h>
#include <LargeMemory.h>
#include <List.h>
#include <OS.h>
#include <Painter.h>
#include <ReadScale.h>
#include <RereadPixels.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>
#include <WorkerPool.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

struct Slot {
	std::string path;
	off_t fileBytes = 0;
	// The slots of one path share what its reading took (Reading::fTook), once one is read.
	size_t file = 0;
	size_t expected = 0;
	// Its file's JPEG header, read once when it is first a candidate (jpeg: it has one).
	bool sniffed = false;
	bool jpeg = false;
	JpegHeader header;
	bool started = false;
	bool read = false;
	WorkerPool::Task task;
	BBitmap* bitmap = nullptr;
	size_t bytes = 0;
};

// What the frames are and how the loop draws a picture into one.
struct Frame {
	int32 width;
	int32 height;
	PictureReadAhead::placement_hook placement;
	void* cookie;
	// The size each frame is shown at on the screen, whole; 0 x 0 when it is not.
	int32 shownWidth;
	int32 shownHeight;
};

// The memory a picture took while it was read, at the most, and what it keeps.
struct Footprint {
	size_t reading = 0;
	size_t held = 0;
};

// What a picture kept as its coefficients holds of them.
size_t CoefficientBytes(const DeferredPixels& deferred)
{
	const JpegPixels* jpeg = dynamic_cast<const JpegPixels*>(&deferred);
	return jpeg != nullptr ? jpeg->Bytes() : 0;
}

// Where the loop draws a picture of width x height pixels into the frame, when it draws it as one
// DrawBitmap() of its part source into destination; false when it draws it otherwise.
bool PlacedOnce(const Frame& frame, int32 width, int32 height, BRect* source,
	BRect* destination)
{
	return frame.placement != nullptr
		&& frame.placement(BRect(0, 0, width - 1, height - 1),
			BRect(0, 0, frame.width - 1, frame.height - 1), source, destination, frame.cookie);
}

// The fraction of its size a picture of width x height is reduced to for the frame, when it is
// not drawn ahead.
int32 FrameScale(const Frame& frame, int32 width, int32 height)
{
	return DeferredPixels::ScaleFor(width, height, frame.width, frame.height);
}

// The finest fraction of a picture's size it is made at here (ReadScale.h): the drawing ahead's,
// or the reduction kept for the frame when it is not drawn ahead; *drawn (when given) says which.
int32 FinestScale(const Frame& frame, int32 width, int32 height, bool* drawn)
{
	const int32 scale = FrameScale(frame, width, height);
	BRect source, destination;
	const bool placed = PlacedOnce(frame, width, height, &source, &destination);
	if (drawn != nullptr)
		*drawn = placed;
	return placed ? std::min(scale, DeferredPixels::ScaleFor(source, destination)) : scale;
}

// A picture the loop draws as one DrawBitmap() of a part of it, drawn so here: only that drawing
// is kept, in place of what it was made from. False when it is not drawn so.
bool DrawAhead(BBitmap* bitmap, const std::shared_ptr<DeferredPixels>& deferred,
	const std::string& path, const Frame& frame, Footprint* footprint)
{
	BRect source, destination;
	if (!PlacedOnce(frame, bitmap->PixelWidth(), bitmap->PixelHeight(), &source, &destination))
		return false;
	const int32 width = int32(std::lround(destination.right - destination.left)) + 1;
	const int32 height = int32(std::lround(destination.bottom - destination.top)) + 1;
	// A frame's view draws with the painter's own filter.
	std::shared_ptr<DrawnPixels> drawn = Painter().DrawAhead(bitmap, source, width, height);
	if (!drawn)
		return false;
	// Decoded as it was drawn: readable only once its file is read to its end.
	if (JpegPixels* jpeg = dynamic_cast<JpegPixels*>(deferred.get());
		jpeg != nullptr && jpeg->FinishReading() != B_OK)
		return false;
	// A drawing that covers the frame is the frame the loop shows: drawn here as the screen will
	// draw it too, the loop's showing it is a copy.
	size_t shownBytes = 0;
	if (frame.shownWidth > 0 && frame.shownHeight > 0 && destination.left == 0
		&& destination.top == 0 && width == frame.width && height == frame.height) {
		Painter screen;
		screen.SetScaleFilter(Painter::kScreenFilter);
		drawn->shown = screen.DrawAhead(*drawn, frame.shownWidth, frame.shownHeight);
		if (drawn->shown)
			shownBytes = size_t(drawn->shown->bytesPerRow) * size_t(drawn->shown->height);
	}
	std::shared_ptr<RereadPixels> kept;
	try {
		kept = std::make_shared<RereadPixels>(path, deferred->Width(), deferred->Height(), drawn);
	} catch (const std::bad_alloc&) {
		return false;
	}
	if (!DeferredPixels::Replace(bitmap, deferred, kept))
		return false;
	// Drawn from the picture at the scale the drawing asked for, or from its whole pixels, or a
	// band of those at a time.
	footprint->held = kept->Bytes() + shownBytes;
	footprint->reading = CoefficientBytes(*deferred) + drawn->drawnFromBytes + footprint->held;
	return true;
}

// Makes the pixels the frame will be drawn from, and says how much memory the picture holds. A
// picture drawn from a reduction keeps only that: what it was made from is let go.
Footprint Prepare(BBitmap* bitmap, const std::string& path, const Frame& frame)
{
	Footprint footprint;
	if (bitmap == nullptr)
		return footprint;
	if (std::shared_ptr<DeferredPixels> deferred = DeferredPixels::Pending(bitmap)) {
		if (DrawAhead(bitmap, deferred, path, frame, &footprint))
			return footprint;
		const int32 scale = FrameScale(frame, bitmap->PixelWidth(), bitmap->PixelHeight());
		if (scale > 1) {
			std::shared_ptr<const ReducedPixels> reduced = deferred->Reduced(scale);
			const size_t reducedBytes
				= reduced ? size_t(reduced->bytesPerRow) * size_t(reduced->height) : 0;
			footprint.reading = CoefficientBytes(*deferred) + reducedBytes;
			if (reduced) {
				std::shared_ptr<RereadPixels> kept;
				try {
					kept = std::make_shared<RereadPixels>(path, deferred->Width(),
						deferred->Height(), reduced);
				} catch (const std::bad_alloc&) {
				}
				if (kept && DeferredPixels::Replace(bitmap, deferred, kept)) {
					footprint.held = kept->Bytes();
					return footprint;
				}
			}
			footprint.held = footprint.reading;
			return footprint;
		}
	}
	// Drawn at its size or near it: all of its pixels.
	bitmap->Bits();
	footprint.held = size_t(bitmap->BitsLength());
	footprint.reading = footprint.held;
	return footprint;
}

class Reading {
public:
	Reading(const BList& paths, const Frame& frame, size_t budget)
		:
		fFrame(frame),
		fBudget(budget),
		fReaders(WorkerPool::Threads())
	{
		fSlots.reserve(size_t(paths.CountItems()));
		std::unordered_map<std::string, size_t> files;
		for (int32 i = 0; i < paths.CountItems(); i++) {
			fSlots.push_back(std::make_unique<Slot>());
			Slot& slot = *fSlots.back();
			slot.path = static_cast<const char*>(paths.ItemAt(i));
			slot.file = files.emplace(slot.path, files.size()).first->second;
			// The file's size as it is now is only a guess at how long it takes to read.
			struct stat status;
			if (stat(slot.path.c_str(), &status) == 0)
				slot.fileBytes = status.st_size;
		}
		fTook.resize(files.size());
		OrderStarts();
	}

	~Reading()
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fStopping = true;
		}
		for (std::unique_ptr<Slot>& slot : fSlots) {
			slot->task.Cancel();
			delete slot->bitmap;
		}
	}

	void Begin()
	{
		std::lock_guard<std::mutex> lock(fLock);
		Fill();
	}

	bool Take(const char* path, BBitmap** bitmap)
	{
		std::unique_lock<std::mutex> lock(fLock);
		if (fTaken >= fSlots.size() || fSlots[fTaken]->path != path)
			return false;
		const size_t index = fTaken;
		Slot& slot = *fSlots[index];
		// The one asked for next is always read (Fill() has started it).
		lock.unlock();
		slot.task.Wait();
		lock.lock();
		*bitmap = slot.bitmap;
		slot.bitmap = nullptr;
		fHeld -= slot.bytes;
		fTaken++;
		Fill();
		return true;
	}

	void WaitUntilIdle()
	{
		std::unique_lock<std::mutex> lock(fLock);
		fIdle.wait(lock, [&] { return fReading == 0; });
	}

private:
	// The order in which the pictures are started: by the time each must start at the latest
	// for the loop not to wait for it. The work of reading a picture is guessed from its file
	// (its bytes and a fixed part for the steps every picture takes); the loop is guessed to
	// reach a picture once all the readers together have done the work of those before it, and
	// a picture must start its own work before then. So the next few small pictures come
	// first, but a large photo further on, which takes one reader as long as a whole stretch of
	// them, starts before them; thumbnails far off wait, and memory is not held for them.
	void OrderStarts()
	{
		const double readers = double(fReaders);
		std::vector<double> latest(fSlots.size());
		double before = 0;
		for (size_t i = 0; i < fSlots.size(); i++) {
			const double work = double(fSlots[i]->fileBytes) + double(kFixedWork);
			latest[i] = before / readers - work;
			before += work;
		}
		fOrder.resize(fSlots.size());
		for (size_t i = 0; i < fOrder.size(); i++)
			fOrder[i] = i;
		std::stable_sort(fOrder.begin(), fOrder.end(),
			[&](size_t a, size_t b) { return latest[a] < latest[b]; });
	}

	// Under the lock: starts the readings the budget allows, in the order above. The one asked
	// for next is always read. When the first in that order does not fit in the budget, none
	// after it starts: smaller ones would take the memory it waits for.
	void Fill()
	{
		if (fStopping || fTaken >= fSlots.size())
			return;
		// The one asked for next, also when every reader is busy with others.
		if (!fSlots[fTaken]->started)
			StartReading(fTaken);
		while (fReading < fReaders) {
			while (fOrderNext < fOrder.size() && fSlots[fOrder[fOrderNext]]->started)
				fOrderNext++;
			if (fOrderNext == fOrder.size())
				break;
			const size_t index = fOrder[fOrderNext];
			// Until one is read there is nothing to guess the size of the next by, but for a
			// JPEG, by its header.
			const bool jpeg = IsJpeg(*fSlots[index]);
			if ((!fAnyRead && !jpeg) || fHeld + fExpected + Expected(*fSlots[index]) > fBudget)
				break;
			StartReading(index);
		}
	}

	// Under the lock: whether the file is a plain one with a JPEG's header, read once (into
	// slot.header). Without waiting: a pipe or a device where a picture was is never opened to
	// wait.
	bool IsJpeg(Slot& slot)
	{
		if (!slot.sniffed) {
			slot.sniffed = true;
			slot.jpeg = slot.header.Read(slot.path.c_str()) == B_OK;
		}
		return slot.jpeg;
	}

	// What a JPEG is guessed to take while it is read here, from its header: its coefficients as
	// they are read for this frame, and the pixels made from them (the drawing ahead and its
	// band of the picture's rows, or the reduction). One that libvips converts (a colour
	// profile, CMYK) is decoded whole: all of its pixels.
	size_t ExpectedJpeg(const Slot& slot) const
	{
		const JpegHeader& header = slot.header;
		if (header.colourProfile || (header.components != 1 && header.components != 3))
			return size_t(header.width) * size_t(header.height) * 4;
		const int32 orientation = ValidOrientation(header.orientation);
		const bool turned = SwapsAxes(orientation);
		const int32 width = turned ? header.height : header.width;
		const int32 height = turned ? header.width : header.height;
		bool drawn;
		const int32 scale = FinestScale(fFrame, width, height, &drawn);
		const size_t scaledWidth = size_t((width + scale - 1) / scale);
		const size_t scaledHeight = size_t((height + scale - 1) / scale);
		size_t pixels;
		if (drawn) {
			constexpr size_t kBandRows = 64;
			pixels = (size_t(fFrame.width) * size_t(fFrame.height)
				+ size_t(fFrame.shownWidth) * size_t(fFrame.shownHeight)
				+ scaledWidth * std::min(scaledHeight, kBandRows)) * 4;
		} else {
			pixels = scaledWidth * scaledHeight * 4;
		}
		return pixels + JpegCoefficients::ExpectedBytes(header, uint64(slot.fileBytes), scale,
			drawn && orientation == 1);
	}

	// Under the lock: the memory a picture is guessed to take while it is read: what it took
	// when it was read before in this list (a picture shown several times); for a JPEG, what its
	// header says (ExpectedJpeg()); for any other, the median of what those lately read took
	// (a few large photos among many smaller ones do not count every one as large), and for a
	// large file as many bytes as its file.
	size_t Expected(const Slot& slot) const
	{
		if (fTook[slot.file] != 0)
			return fTook[slot.file];
		if (slot.sniffed && slot.jpeg)
			return ExpectedJpeg(slot);
		// Before any is read only the one asked for next starts: as a few frames' worth of
		// pixels.
		const size_t estimate = fAnyRead ? fEstimate
			: size_t(fFrame.width) * size_t(fFrame.height) * 4 * kFramesBeforeAnyRead;
		return std::max(estimate, size_t(slot.fileBytes) * kBytesPerFileByte);
	}

	void StartReading(size_t index)
	{
		Slot& slot = *fSlots[index];
		slot.started = true;
		IsJpeg(slot);
		slot.expected = Expected(slot);
		fExpected += slot.expected;
		fReading++;
		slot.task.Start([this, index] { Read(index); });
	}

	// The reading's hook for FinestScale() (ReadScale.h).
	static int32 FinestScaleHook(int32 width, int32 height, void* cookie)
	{
		return FinestScale(static_cast<const Reading*>(cookie)->fFrame, width, height,
			nullptr);
	}

	// Whether a picture still holds coefficients kept only for coarse pixels, or decoded only
	// as far as its drawing went (its drawing could not be made, or its file is damaged further
	// on).
	static bool KeptCoarse(const BBitmap* bitmap)
	{
		const std::shared_ptr<DeferredPixels> deferred = DeferredPixels::Pending(bitmap);
		const JpegPixels* jpeg = dynamic_cast<const JpegPixels*>(deferred.get());
		return jpeg != nullptr && (jpeg->FinestScale() > 1 || jpeg->Unfinished());
	}

	// On a worker, or on the thread that asks for the picture.
	void Read(size_t index)
	{
		Slot& slot = *fSlots[index];
		// A roster given: read from the file, not taken from a reading. A JPEG keeps only what
		// its drawing needs, and is kept as that drawing or that reduction.
		BBitmap* bitmap;
		{
			// Drawn ahead, a band at a time: a JPEG may be decoded as it is drawn.
			ReadScale scale(FinestScaleHook, this, fFrame.placement != nullptr);
			bitmap = BTranslationUtils::GetBitmap(slot.path.c_str(),
				BTranslatorRoster::Default());
		}
		Footprint footprint = Prepare(bitmap, slot.path, fFrame);
		if (KeptCoarse(bitmap)) {
			// Neither could be made (no memory for them), or the file is damaged past what the
			// drawing decoded: read whole, as any other reading, which says which.
			delete bitmap;
			bitmap = BTranslationUtils::GetBitmap(slot.path.c_str(),
				BTranslatorRoster::Default());
			footprint = Prepare(bitmap, slot.path, fFrame);
		}
		const size_t bytes = footprint.held;
		// A reading that let go of much working memory (a large photo's coefficients and the
		// buffers of its decoding) leaves the heap of its thread with megabytes free in small
		// pieces, among those of the pictures read beside it: they go back to the system, not
		// into the peak (J1: 7 MB less at its peak, in the same time).
		if (footprint.reading > footprint.held + kTrimAfterBytes)
			malloc_trim(0);
		std::lock_guard<std::mutex> lock(fLock);
		slot.bitmap = bitmap;
		slot.bytes = bytes;
		slot.read = true;
		fReading--;
		fExpected -= slot.expected;
		fHeld += bytes;
		if (footprint.reading > 0)
			fTook[slot.file] = footprint.reading;
		fRecent[fRecentCount++ % kRecent] = footprint.reading;
		const size_t count = std::min(fRecentCount, kRecent);
		size_t recent[kRecent];
		std::copy(fRecent, fRecent + count, recent);
		std::nth_element(recent, recent + count / 2, recent + count);
		fEstimate = recent[count / 2];
		fAnyRead = true;
		Fill();
		if (fReading == 0)
			fIdle.notify_all();
	}

	const Frame fFrame;
	const size_t fBudget;
	const size_t fReaders;
	std::vector<std::unique_ptr<Slot>> fSlots;
	std::mutex fLock;
	std::condition_variable fIdle;
	// The part of a picture's reading that does not grow with its file (opening it, its
	// header, its pixels' memory), counted as so many bytes of file.
	static constexpr off_t kFixedWork = 256 << 10;
	// Every picture, in the order they are started (OrderStarts()), and the first of that
	// order that may not have been started yet.
	std::vector<size_t> fOrder;
	size_t fOrderNext = 0;
	static constexpr size_t kBytesPerFileByte = 1;
	static constexpr size_t kTrimAfterBytes = size_t(2) << 20;
	static constexpr size_t kFramesBeforeAnyRead = 3;
	size_t fTaken = 0;  // the first not taken
	size_t fReading = 0;  // started and not read yet
	size_t fHeld = 0;  // bytes of those read and not taken
	size_t fExpected = 0;  // bytes guessed for those being read
	size_t fEstimate = 0;
	// What each path's reading took, by Slot::file; 0 until one is read.
	std::vector<size_t> fTook;
	static constexpr size_t kRecent = 16;
	size_t fRecent[kRecent] = {};
	size_t fRecentCount = 0;
	bool fAnyRead = false;
	bool fStopping = false;
};

// The reading of the one thread that renders at a time, which only that thread ends.
std::mutex sLock;
std::unique_ptr<Reading> sReading;
thread_id sOwner = -1;

}  // namespace

size_t PictureReadAhead::BudgetFor(int32 frameWidth, int32 frameHeight, int32 shownWidth,
	int32 shownHeight)
{
	// Drawings of the frame and its preview for each reader (B_RGB32), in tenths.
	constexpr uint64 kTenthsPerReader = 26;
	const uint64 drawing = (uint64(std::max(frameWidth, 0)) * uint64(std::max(frameHeight, 0))
		+ uint64(std::max(shownWidth, 0)) * uint64(std::max(shownHeight, 0))) * 4;
	const uint64 budget = drawing * uint64(WorkerPool::Threads()) * kTenthsPerReader / 10;
	return size_t(std::clamp<uint64>(budget, kLeastFrameBudget, kMostFrameBudget));
}

status_t PictureReadAhead::Start(const BList* paths, int32 frameWidth, int32 frameHeight,
	size_t budget, placement_hook placement, void* cookie, int32 shownWidth, int32 shownHeight)
{
	if (paths == nullptr || frameWidth <= 0 || frameHeight <= 0)
		return B_BAD_VALUE;
	if (shownWidth <= 0 || shownHeight <= 0)
		shownWidth = shownHeight = 0;
	for (int32 i = 0; i < paths->CountItems(); i++) {
		if (paths->ItemAt(i) == nullptr)
			return B_BAD_VALUE;
	}
	Stop();
	std::unique_ptr<Reading> reading;
	try {
		reading = std::make_unique<Reading>(*paths,
			Frame{frameWidth, frameHeight, placement, cookie, shownWidth, shownHeight}, budget);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	Reading* started = reading.get();
	{
		std::lock_guard<std::mutex> lock(sLock);
		// One render reads ahead at a time; another one's thread reads its own pictures.
		if (sReading)
			return B_BUSY;
		sReading = std::move(reading);
		sOwner = find_thread(nullptr);
	}
	started->Begin();
	return B_OK;
}

void PictureReadAhead::Stop()
{
	std::unique_ptr<Reading> reading;
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (sOwner != find_thread(nullptr))
			return;
		reading = std::move(sReading);
		sOwner = -1;
	}
	if (reading) {
		reading.reset();
		// What the pictures' pixels were kept in for the next ones goes back to the system.
		release_kept_large();
	}
}

void PictureReadAhead::WaitUntilIdle()
{
	Reading* reading;
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (!sReading || sOwner != find_thread(nullptr))
			return;
		reading = sReading.get();
	}
	reading->WaitUntilIdle();
}

bool PictureReadAhead::Take(const char* path, BBitmap** bitmap)
{
	if (path == nullptr || bitmap == nullptr)
		return false;
	Reading* reading;
	{
		std::lock_guard<std::mutex> lock(sLock);
		if (!sReading || sOwner != find_thread(nullptr))
			return false;
		reading = sReading.get();
	}
	// Only its owner ends it, so it lives on outside the lock.
	return reading->Take(path, bitmap);
}

}  // namespace BPrivate
