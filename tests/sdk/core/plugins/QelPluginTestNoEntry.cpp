// A library without the registration entry point: not a plug-in library.
class QelPluginContainer;

extern "C" void QelPluginTestRecord(const char* event);

extern "C" void QELPluginUnregistration(QelPluginContainer*, void*) { QelPluginTestRecord("NoEntry:unregister"); }
