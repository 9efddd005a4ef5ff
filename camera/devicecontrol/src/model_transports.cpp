#include "model_transports.h"

// The USB transports are not part of the library yet: no model has a transport, so cameras cannot
// be opened.
AbstDevice* modelTransport(WORD) { return nullptr; }
