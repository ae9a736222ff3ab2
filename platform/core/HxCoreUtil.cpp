// HxCoreUtil: the process-wide server environment slot.
#include "platform/core/HxCoreUtil.h"

#include <mutex>

namespace ltv::platform {

namespace {
// Keeps one counted reference to the process's server environment behind a mutex; setting swaps it
// and getting hands out a further reference.
struct EnvironmentSlot {
  std::mutex lock;
  IServerEnvironment* environment = nullptr;
};
}  // namespace

static EnvironmentSlot& Slot() {
  static EnvironmentSlot s_slot;
  return s_slot;
}

HRESULT HxCoreUtil::GetServerEnvironment(IServerEnvironment** outEnvironment) {
  if (!outEnvironment) return E_POINTER;
  std::lock_guard lock(Slot().lock);
  *outEnvironment = Slot().environment;
  // Taken under the lock, or a concurrent set could release the last reference first.
  if (*outEnvironment) (*outEnvironment)->AddRef();
  return S_OK;
}

void HxCoreUtil::SetServerEnvironment(IServerEnvironment* environment) {
  if (environment) environment->AddRef();
  IServerEnvironment* previous = nullptr;
  {
    std::lock_guard lock(Slot().lock);
    previous = Slot().environment;
    Slot().environment = environment;
  }
  // Released after unlocking, since a destructor that calls back here would deadlock on the
  // non-recursive mutex.
  if (previous) previous->Release();
}

}  // namespace ltv::platform
