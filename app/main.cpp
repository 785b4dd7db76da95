// Until the main window exists, Frameloom says so and stops.
#include <cstdio>

int main()
{
	fprintf(stderr, "Frameloom: the window is not built yet; this build has only the platform kits.\n");
	return 1;
}
