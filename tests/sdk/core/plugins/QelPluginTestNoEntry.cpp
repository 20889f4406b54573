// A library without the registration entry point: not a plug-in library.
extern "C" void QelPluginTestRecord(const char* event);

extern "C" void QELPluginUnregistration(void*, void*) { QelPluginTestRecord("NoEntry:unregister"); }
