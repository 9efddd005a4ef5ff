/*
 * Turns HRESULT codes into text for messages. describe searches a fixed table and, for a code that
 * isn't in it, falls back to the hexadecimal form that hex produces.
 */
#include "com/hresult.h"

#include <cstdio>

namespace com {

namespace {
struct Text {
  HRESULT result;
  const char* text;
};
// Searched from the front, so the first entry for a code wins and the order matters in no other
// way. The texts carry no full stop, because callers place them inside sentences of their own, as
// regsvr32 does in brackets after the hexadecimal code. Some also reach automation clients: the
// one for CTL_E_SETNOTSUPPORTED becomes the exception description when a read-only property is
// written.
constexpr Text kTexts[] = {
    {S_OK, "The operation completed successfully"},
    {S_FALSE, "The operation completed with nothing to do"},
    {E_FAIL, "Unspecified error"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "Access is denied"},
    {E_OUTOFMEMORY, "Not enough memory"},
    {E_INVALIDARG, "The parameter is incorrect"},
    {RPC_E_CHANGED_MODE, "Cannot change the thread mode after it is set"},
    {DISP_E_UNKNOWNINTERFACE, "Unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "Member not found"},
    {DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_UNKNOWNNAME, "Unknown name"},
    {DISP_E_NONAMEDARGS, "No named arguments"},
    {DISP_E_BADVARTYPE, "Bad variable type"},
    {DISP_E_EXCEPTION, "Exception occurred"},
    {DISP_E_OVERFLOW, "Out of present range"},
    {DISP_E_BADINDEX, "Invalid index"},
    {DISP_E_BADPARAMCOUNT, "Invalid number of parameters"},
    {TYPE_E_REGISTRYACCESS, "Error accessing the registry"},
    {TYPE_E_LIBNOTREGISTERED, "Library not registered"},
    {CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
    {CLASS_E_CLASSNOTAVAILABLE, "Class not available from this module"},
    {REGDB_E_READREGDB, "Could not read key from registry"},
    {REGDB_E_WRITEREGDB, "Could not write key to registry"},
    {REGDB_E_CLASSNOTREG, "Class not registered"},
    {SELFREG_E_TYPELIB, "Failed to register or unregister the type library"},
    {SELFREG_E_CLASS, "Failed to register or unregister a class"},
    {CO_E_NOTINITIALIZED, "The object model has not been initialised on this thread"},
    {CO_E_CLASSSTRING, "Invalid class string"},
    {CO_E_DLLNOTFOUND, "Module for the class not found"},
    {CO_E_ERRORINDLL, "Error in the module of the class"},
    {CTL_E_SETNOTSUPPORTED, "Set not supported (read-only property)"},
};
}  // namespace

std::string hex(HRESULT result) {
  char text[16];
  // The cast makes the sign bit print as part of the number, so E_FAIL gives 0x80004005. Prefix,
  // eight digits and the terminating zero take 11 of the 16 characters.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

std::string describe(HRESULT result) {
  for (const Text& entry : kTexts) {
    if (entry.result == result) return entry.text;
  }
  // An unknown code still gives a usable text, so callers needn't check for an empty one.
  return "Error " + hex(result);
}

}  // namespace com
