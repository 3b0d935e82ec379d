// Links every object of the model with a store and without the window system: a window call
// made in the model leaves an undefined symbol here and the build fails. It runs nothing.
namespace platform::pm {
bool EndRequested();
}

// The QIF reader that the import procedure runs polls the end request, which the window
// system's signal handler sets (pmsignals.h, platform_pm). Linked without it, no end is ever requested.
bool platform::pm::EndRequested() { return false; }

int main() { return 0; }
