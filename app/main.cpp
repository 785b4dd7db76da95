/*
 * Creates the application object and runs its message loop until it quits.
 */
#include "BitmapWriter.h"

int main()
{
	BitmapWriter app("application/x-Frameloom");
	app.Run();
	return 0;
}
