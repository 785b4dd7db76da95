#include <PictureReadAhead.h>

#include <Bitmap.h>
#include <DeferredPixels.h>
#include <JpegPixels.h>
#include <LargeMemory.h>
#include <List.h>
#include <OS.h>
#include <RereadPixels.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>
#include <WorkerPool.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace BPrivate {

namespace {

struct Slot {
	std::string path;
	off_t fileBytes = 0;
	size_t expected = 0;
	bool started = false;
	bool read = false;
	WorkerPool::Task task;
	BBitmap* bitmap = nullptr;
	size_t bytes = 0;
};

// Makes the pixels the frame will be drawn from, and says how much memory the picture holds. A
// picture drawn from a reduction keeps only that: what it was made from is let go.
size_t Prepare(BBitmap* bitmap, const std::string& path, int32 frameWidth, int32 frameHeight)
{
	if (bitmap == nullptr)
		return 0;
	if (std::shared_ptr<DeferredPixels> deferred = DeferredPixels::Pending(bitmap)) {
		const int32 scale = DeferredPixels::ScaleFor(bitmap->PixelWidth(),
			bitmap->PixelHeight(), frameWidth, frameHeight);
		if (scale > 1) {
			std::shared_ptr<const ReducedPixels> reduced = deferred->Reduced(scale);
			if (reduced) {
				std::shared_ptr<RereadPixels> kept;
				try {
					kept = std::make_shared<RereadPixels>(path, deferred->Width(),
						deferred->Height(), reduced);
				} catch (const std::bad_alloc&) {
				}
				if (kept && DeferredPixels::Replace(bitmap, deferred, kept))
					return kept->Bytes();
			}
			size_t bytes = 0;
			if (reduced)
				bytes += size_t(reduced->bytesPerRow) * size_t(reduced->height);
			if (const JpegPixels* jpeg = dynamic_cast<const JpegPixels*>(deferred.get()))
				bytes += jpeg->Bytes();
			return bytes;
		}
	}
	// Drawn at its size or near it: all of its pixels.
	bitmap->Bits();
	return size_t(bitmap->BitsLength());
}

class Reading {
public:
	Reading(const BList& paths, int32 frameWidth, int32 frameHeight, size_t budget)
		:
		fFrameWidth(frameWidth),
		fFrameHeight(frameHeight),
		fBudget(budget),
		fReaders(WorkerPool::Threads())
	{
		fSlots.reserve(size_t(paths.CountItems()));
		for (int32 i = 0; i < paths.CountItems(); i++) {
			fSlots.push_back(std::make_unique<Slot>());
			Slot& slot = *fSlots.back();
			slot.path = static_cast<const char*>(paths.ItemAt(i));
			// The file's size as it is now is only a guess at how long it takes to read.
			struct stat status;
			if (stat(slot.path.c_str(), &status) == 0)
				slot.fileBytes = status.st_size;
		}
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
	// Under the lock: starts the readings the budget allows. The one asked for next is always
	// read; of the others a little further on, the largest file first: a large file takes the
	// longest to decode, and started when it is reached the loop would wait for it while the
	// pictures after it, read meanwhile, fill the budget. But the pictures further on than a
	// reader each may take only part of the budget: the rest is for the next few, which the loop
	// reaches first (held far ahead, large photos' reductions would otherwise leave the small
	// pictures between them to be read one at a time as the loop asks for them).
	void Fill()
	{
		if (fStopping || fTaken >= fSlots.size())
			return;
		// The one asked for next, also when every reader is busy with others.
		if (!fSlots[fTaken]->started)
			StartReading(fTaken);
		// Until one is read there is nothing to guess the size of the next by.
		while (fReading < fReaders && fAnyRead) {
			size_t index = Largest();
			if (index != fSlots.size() && index > fTaken + fReaders
				&& FarBytes() + Expected(*fSlots[index]) > fBudget / 100 * kFarPercent)
				index = NextNear();
			if (index == fSlots.size()
				|| fHeld + fExpected + Expected(*fSlots[index]) > fBudget)
				break;
			StartReading(index);
		}
	}

	// Under the lock: the bytes held and guessed for the pictures started within the reach
	// that are further on than a reader each from the next one.
	size_t FarBytes() const
	{
		size_t bytes = 0;
		const size_t reach = std::min(fSlots.size(), fTaken + 1 + kReach * fReaders);
		for (size_t i = fTaken + 1 + fReaders; i < reach; i++) {
			const Slot& slot = *fSlots[i];
			if (slot.started)
				bytes += slot.read ? slot.bytes : slot.expected;
		}
		return bytes;
	}

	// Under the lock: the first picture not started within a reader each from the next one;
	// the list's size when there is none.
	size_t NextNear() const
	{
		const size_t end = std::min(fSlots.size(), fTaken + 1 + fReaders);
		for (size_t i = fTaken + 1; i < end; i++) {
			if (!fSlots[i]->started)
				return i;
		}
		return fSlots.size();
	}

	// Under the lock: the memory a picture is guessed to take while it is read and once read:
	// the mean of those lately read, and for a large file more: a picture holds about as many
	// bytes as its file while it is read (a JPEG's coefficients, kept compact, take about the
	// size of their coding: a 16 MB progressive photo of 5640 x 3172 about 10 MB).
	size_t Expected(const Slot& slot) const
	{
		return std::max(fEstimate, size_t(slot.fileBytes) * kBytesPerFileByte);
	}

	void StartReading(size_t index)
	{
		Slot& slot = *fSlots[index];
		slot.started = true;
		slot.expected = Expected(slot);
		fExpected += slot.expected;
		fReading++;
		slot.task.Start([this, index] { Read(index); });
	}

	// Under the lock: of the pictures not started within the reach ahead of the next, the one of
	// the largest file; beyond it, the first not started; the list's size when none is left.
	size_t Largest() const
	{
		size_t best = fSlots.size();
		const size_t reach = std::min(fSlots.size(), fTaken + 1 + kReach * fReaders);
		for (size_t i = fTaken + 1; i < fSlots.size(); i++) {
			if (i >= reach && best != fSlots.size())
				break;
			if (!fSlots[i]->started
				&& (best == fSlots.size() || fSlots[i]->fileBytes > fSlots[best]->fileBytes))
				best = i;
		}
		return best;
	}

	// On a worker, or on the thread that asks for the picture.
	void Read(size_t index)
	{
		Slot& slot = *fSlots[index];
		// A roster given: read from the file, not taken from a reading.
		BBitmap* bitmap = BTranslationUtils::GetBitmap(slot.path.c_str(),
			BTranslatorRoster::Default());
		const size_t bytes = Prepare(bitmap, slot.path, fFrameWidth, fFrameHeight);
		std::lock_guard<std::mutex> lock(fLock);
		slot.bitmap = bitmap;
		slot.bytes = bytes;
		slot.read = true;
		fReading--;
		fExpected -= slot.expected;
		fHeld += bytes;
		// The size of the next is guessed from the mean of those lately read.
		fRecent[fRecentCount++ % kRecent] = bytes;
		size_t sum = 0;
		const size_t count = std::min(fRecentCount, kRecent);
		for (size_t k = 0; k < count; k++)
			sum += fRecent[k];
		fEstimate = sum / count;
		fAnyRead = true;
		Fill();
		if (fReading == 0)
			fIdle.notify_all();
	}

	const int32 fFrameWidth;
	const int32 fFrameHeight;
	const size_t fBudget;
	const size_t fReaders;
	std::vector<std::unique_ptr<Slot>> fSlots;
	std::mutex fLock;
	std::condition_variable fIdle;
	// How many pictures a reader may look ahead of the next one for a large file.
	static constexpr size_t kReach = 8;
	// The share of the budget that the pictures beyond the next few may take.
	static constexpr size_t kFarPercent = 80;
	static constexpr size_t kBytesPerFileByte = 1;
	size_t fTaken = 0;  // the first not taken
	size_t fReading = 0;  // started and not read yet
	size_t fHeld = 0;  // bytes of those read and not taken
	size_t fExpected = 0;  // bytes guessed for those being read
	size_t fEstimate = 0;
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

status_t PictureReadAhead::Start(const BList* paths, int32 frameWidth, int32 frameHeight,
	size_t budget)
{
	if (paths == nullptr || frameWidth <= 0 || frameHeight <= 0)
		return B_BAD_VALUE;
	for (int32 i = 0; i < paths->CountItems(); i++) {
		if (paths->ItemAt(i) == nullptr)
			return B_BAD_VALUE;
	}
	Stop();
	std::unique_ptr<Reading> reading;
	try {
		reading = std::make_unique<Reading>(*paths, frameWidth, frameHeight, budget);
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
