// What the example host's steps share: filling a connection's properties, the text of the
// thread's last failure, and letting go of the connections the factory keeps.
#pragma once

#include <LTVClient/LTVClient.h>

#include <filesystem>
#include <string>

// Sets `name` in `set` to `value`, which this clears afterwards.
void SetValue(IPropertySet* set, const char16_t* name, VARIANT value);
void SetText(IPropertySet* set, const char16_t* name, const std::string& text);
void SetNumber(IPropertySet* set, const char16_t* name, LONG number);
void SetFlag(IPropertySet* set, const char16_t* name, bool flag);

// Fills `set` with what an administration connection to the demo's site as "demo" takes.
void SetSiteAdminProperties(IPropertySet* set, const std::string& adminUrl,
                            const std::string& password);

// The description of the calling thread's error object (taking it), or `none` when there is
// no object or it holds no text.
std::string ErrorText(const char* none = "(no text)");

// The run state of the service `name` of `type` in words ("running", "stopped"), asked of the
// server: a site is asked afresh, not from the answers its administration object keeps.
std::string RunState(IServerObjectAdmin* admin, BSTR name, BSTR type);

// Prints "  <what> failed (<hr>): <the error object's text>" on one line.
void PrintFailure(const char* what, HRESULT hr);

// A new folder in the temporary folder that only this user may enter (mode 0700), for the files
// a step writes before it hands them to the library: a fixed name in the shared temporary folder
// could be taken, or be a link, by another user first. Empty when none can be made; the caller
// removes it with what it holds.
std::filesystem::path MakePrivateFolder();

// Clears the connection cache of `factory` (a connection factory; NULL does nothing): the cache
// and its connections hold each other until it is cleared.
void ClearConnectionCache(IUnknown* factory);
