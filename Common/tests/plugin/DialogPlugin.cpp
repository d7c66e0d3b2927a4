// A plug-in with dialog resources of its own, under the test program's ids.
extern "C" int JuxDialogPluginMarker() { return 1; }
