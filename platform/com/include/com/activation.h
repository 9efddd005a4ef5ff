#pragma once
// Creating objects by class id. An in-process server is a shared library registered under
// HKEY_CLASSES_ROOT\CLSID\{class id}\InprocServer32 (default value: its absolute path); it exports
// DllGetClassObject and DllCanUnloadNow. Modules stay loaded until CoFreeUnusedLibraries or the last
// CoUninitialize finds that they agree to unload.
#include "com/unknown.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Results besides the server's own: CO_E_NOTINITIALIZED, REGDB_E_CLASSNOTREG (no registration, or no
// in-process server asked for), CO_E_DLLNOTFOUND (the registered path is not an absolute path of a
// regular file, or the module does not load), CO_E_ERRORINDLL (it lacks DllGetClassObject).
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID reserved, REFIID iid, LPVOID* object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
// HKEY_CLASSES_ROOT\<ProgID>\CLSID; CO_E_CLASSSTRING when it is not registered.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// Puts an object into its running state. In-process objects run from the moment they exist, so this
// answers S_OK for any object (E_INVALIDARG for null).
HRESULT OleRun(IUnknown* object);
// Unloads the loaded server modules whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

// The exports of a server module.
extern "C" {
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, LPVOID* object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
}
