// IRESTServerObjectAdminImpl2: lets a connection that goes away detach its administration object.
#pragma once

#include "LTVClient/admin/IRESTServerObjectAdminImpl.h"

inline constexpr IID IID_IRESTServerObjectAdminImpl2 = {
    0xD449D151, 0x7F38, 0x4564, {0xBD, 0x01, 0x87, 0x5D, 0x2B, 0xB4, 0xE1, 0x66}};
struct IRESTServerObjectAdminImpl2 : IRESTServerObjectAdminImpl {
  using BaseInterface = IRESTServerObjectAdminImpl;
  // Forgets the bound connection, which is about to be destroyed; what the object took from it
  // by reference (its request object) stays usable where the server type allows. Anything that
  // needs the connection itself then answers as unbound. S_OK.
  virtual HRESULT ForgetConnection() = 0;
};
template <>
constexpr const IID& IidOf<IRESTServerObjectAdminImpl2>() {
  return IID_IRESTServerObjectAdminImpl2;
}
