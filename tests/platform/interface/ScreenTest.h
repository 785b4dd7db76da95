// A window on the in-memory screen, and a view that records what happens to it: the fixture of the
// view and window tests.
#ifndef SCREEN_TEST_H
#define SCREEN_TEST_H

#include <MemoryDisplay.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records its hooks as short lines ("down 5,6", "moved 1,2 entered", "key a", "focus on"), the
// messages it receives, and counts its Draw() calls. onDraw, when set, draws in Draw().
class ProbeView : public BView {
public:
	ProbeView(BRect frame, const char* name, uint32 flags = B_WILL_DRAW,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
		: BView(frame, name, resizingMode, flags) {}

	void AttachedToWindow() override { events.push_back("attached"); }
	void DetachedFromWindow() override { events.push_back("detached"); }
	void Draw(BRect update) override
	{
		draws++;
		lastUpdate = update;
		if (onDraw)
			onDraw(this, update);
	}
	void MouseDown(BPoint where) override
	{
		events.push_back("down " + Point(where));
		if (onMouseDown)
			onMouseDown(this, where);
	}
	void MouseUp(BPoint where) override { events.push_back("up " + Point(where)); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		static const char* const kTransits[] = {"entered", "inside", "exited", "outside"};
		events.push_back("moved " + Point(where) + " " + kTransits[transit & 3]
			+ (drag != nullptr ? " dragging" : ""));
	}
	void KeyDown(const char* bytes, int32 length) override
	{
		events.push_back("key " + std::string(bytes, size_t(length)));
	}
	void KeyUp(const char* bytes, int32 length) override
	{
		events.push_back("keyup " + std::string(bytes, size_t(length)));
	}
	void MakeFocus(bool focus = true) override
	{
		BView::MakeFocus(focus);
		events.push_back(focus ? "focus on" : "focus off");
	}
	void MessageReceived(BMessage* message) override { received.push_back(*message); }

	// The recorded lines that start with prefix.
	std::vector<std::string> Events(const std::string& prefix) const
	{
		std::vector<std::string> matching;
		for (const std::string& event : events) {
			if (event.compare(0, prefix.size(), prefix) == 0)
				matching.push_back(event);
		}
		return matching;
	}

	static std::string Point(BPoint p)
	{
		return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
	}

	std::vector<std::string> events;
	std::vector<BMessage> received;
	int draws = 0;
	BRect lastUpdate;
	std::function<void(BView*, BRect)> onDraw;
	std::function<void(BView*, BPoint)> onMouseDown;
};

// A shown 200 x 100 window at (100, 50) on a fresh in-memory screen, gray (216) where no view
// covers it.
class ScreenTest : public ::testing::Test {
protected:
	static constexpr rgb_color kGray = {216, 216, 216, 255};

	void SetUp() override
	{
		fScreen.Install();
		fWindow = new BWindow(BRect(100, 50, 299, 149), "test", B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	// Adds views, with the window locked, and shows the window (the first time).
	void Add(BView* view, BView* parent = nullptr)
	{
		Locked([&] {
			if (parent != nullptr)
				parent->AddChild(view);
			else
				fWindow->AddChild(view);
		});
	}

	void Show()
	{
		fBackground = new ProbeView(fWindow->Bounds(), "background", B_WILL_DRAW,
			B_FOLLOW_ALL);
		fBackground->SetViewColor(kGray);
		fWindow->AddChild(fBackground, fWindow->ChildAt(0));
		fWindow->Show();
		Idle();
	}

	void Locked(const std::function<void()>& work)
	{
		ASSERT_TRUE(fWindow->Lock());
		work();
		fWindow->Unlock();
	}

	void Idle() { ASSERT_EQ(fScreen.WaitForIdle(fWindow), B_OK); }

	rgb_color Pixel(float x, float y) { return fScreen.PixelAt(fWindow, BPoint(x, y)); }

	MemoryDisplay fScreen;
	BWindow* fWindow = nullptr;
	ProbeView* fBackground = nullptr;
};

inline std::ostream& operator<<(std::ostream& out, const rgb_color& c)
{
	return out << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", "
		<< int(c.alpha) << ")";
}

#endif
