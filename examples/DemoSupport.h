// What the example host's steps share: the text of the thread's last failure, and letting go of
// the connections the factory keeps.
#pragma once

#include <string>

struct IUnknown;

// The description of the calling thread's error object (taking it), or `none` when there is
// no object or it holds no text.
std::string ErrorText(const char* none = "(no text)");

// Clears the connection cache of `factory` (a connection factory; NULL does nothing): the cache
// and its connections hold each other until it is cleared.
void ClearConnectionCache(IUnknown* factory);
