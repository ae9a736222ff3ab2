// Answers worked out from a hive of the registry store, kept while the store hands out the same
// tree of it.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/com/GuidHash.h"
#include "platform/registry/RegistryStore.h"

namespace ltv::platform {

// The store re-reads a hive whose file changed (a write by this process or another), and then
// hands out a new tree; the answers of the old one are dropped with it. Thread-safe.
template <class Answer>
class StoreMemo {
 public:
  explicit StoreMemo(Hive hive) : m_hive(hive) {}

  // The answer for `key` in the hive as its file holds it now: known, or worked out by `work`
  // (bool(const RegistryKey& root, Answer& out), false for an answer cut short, which is handed
  // out but not kept). An error of the store's read otherwise.
  template <class Work>
  LONG Get(const GUID& key, Work work, Answer& outAnswer) {
    std::shared_ptr<const RegistryKey> root;
    if (const LONG error = ReadHive(m_hive, root); error != ERROR_SUCCESS) return error;
    std::lock_guard lock(m_mutex);
    if (m_root != root) {
      m_answers.clear();
      m_root = root;
    }
    if (const auto found = m_answers.find(key); found != m_answers.end()) {
      outAnswer = found->second;
      return ERROR_SUCCESS;
    }
    Answer answer{};
    if (work(*root, answer)) m_answers.emplace(key, answer);
    outAnswer = std::move(answer);
    return ERROR_SUCCESS;
  }

 private:
  const Hive m_hive;
  std::mutex m_mutex;
  std::shared_ptr<const RegistryKey> m_root;  // held, so a new tree never shares its address
  std::unordered_map<GUID, Answer, GuidHash> m_answers;
};

}  // namespace ltv::platform
