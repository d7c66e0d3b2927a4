// A plug-in with resources of its own and nothing else.
extern "C" int JuxTestModuleMarker() { return 7; }
