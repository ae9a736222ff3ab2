// MeridonServerObjectAdmin: binding, the server check and the error-info answer.
#include "siteadmin/MeridonServerObjectAdmin.h"

#include "frame/Result.h"

namespace ltv {

bool MeridonServerObjectAdmin::SupportsErrorInfo(REFIID iid) {
  // The site's interfaces, and five identifiers that the class accepts but does not answer.
  return AdminSupportsErrorInfo(
      iid, {IID_IMeridonServerObjectAdmin,
            IID_IServerObjectAdmin6,
            {0x1D869AB1, 0xDB39, 0x4CB8, {0x9E, 0x95, 0xA6, 0x4A, 0xC2, 0xBE, 0xB0, 0x29}},
            {0x8F6CE835, 0x8644, 0x420D, {0xA2, 0xA3, 0x2A, 0x84, 0xE2, 0xC2, 0x9B, 0xFD}},
            {0xA0500A17, 0xB797, 0x41F3, {0x94, 0xEB, 0x66, 0xA3, 0x2F, 0xCF, 0x8D, 0x80}},
            {0xDE94C160, 0x5101, 0x49A4, {0xBA, 0xB4, 0x68, 0x93, 0x74, 0x5F, 0x01, 0xCE}},
            {0xA0C0005D, 0xC630, 0x4A08, {0x98, 0x05, 0x5B, 0x3E, 0x4C, 0x44, 0x6D, 0xBB}}});
}

HRESULT MeridonServerObjectAdmin::BindConnection(IUnknown* connection) {
  return m_context.BindConnection(connection);
}

HRESULT MeridonServerObjectAdmin::ForgetConnection() {
  m_context.ForgetConnection();
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::GetServerVersion(double* outVersion) {
  return m_context.GetServerVersion(outVersion);
}

}  // namespace ltv
