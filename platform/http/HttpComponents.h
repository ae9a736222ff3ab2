// The class ids of the request component's classes.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Callers name a class by one of these ids and need not see its C++ type. Being inline constexpr,
// each id is one object shared by the sources that include the header. An id identifies its class
// to callers, so changing its bytes breaks whoever still uses the old value.
inline constexpr CLSID CLSID_HttpRequester = {
    0x97439730, 0xB15C, 0x4E9A, {0xA5, 0x14, 0xDE, 0x7D, 0xC3, 0xCF, 0x92, 0x51}};
inline constexpr CLSID CLSID_HttpRequest = {
    0x82CF60FC, 0x33EA, 0x453F, {0xA9, 0x9D, 0xC7, 0x35, 0xEB, 0x0A, 0x8C, 0xAE}};
inline constexpr CLSID CLSID_RestRequest = {
    0x2FD647F9, 0x9853, 0x4877, {0xB3, 0x3B, 0x58, 0x72, 0x78, 0xAC, 0xB6, 0xF5}};
inline constexpr CLSID CLSID_RequestParameterList = {
    0x1771EEAE, 0x2F4B, 0x4808, {0x87, 0x03, 0xC2, 0x01, 0xAA, 0xBF, 0xCF, 0xB0}};
inline constexpr CLSID CLSID_ProxyCredentialsStore = {
    0xF36507F2, 0x7EF4, 0x4119, {0xA4, 0x49, 0x81, 0x99, 0x8D, 0xE3, 0x6A, 0xD1}};

namespace ltv::platform {

// The class factories of the component table.
IClassFactory* HttpRequesterFactory();
IClassFactory* HttpRequestFactory();
IClassFactory* RestRequestFactory();
IClassFactory* RequestParameterListFactory();
IClassFactory* ProxyCredentialsStoreFactory();
// This factory has no class id beside the others above.
IClassFactory* PropertySetArrayFactory();

}  // namespace ltv::platform
