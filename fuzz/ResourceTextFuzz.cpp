// Fuzz target of the resource text (a module's .res file, as a satellite file gives it): the
// bytes become a module's resources; its strings are read and each dialog template is parsed.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kernel/Kernel.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplate.h"

namespace lp = ltv::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const HMODULE module =
      lp::ModuleFromAddress(reinterpret_cast<const void*>(&lp::ParseDialogTemplate));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!lp::SetModuleResources(module, text)) return 0;
  char16_t buffer[64];
  for (UINT id = 0; id < 16; ++id) {
    LoadStringW(module, id, buffer, 64);
    LPWSTR direct = nullptr;
    LoadStringW(module, id, reinterpret_cast<LPWSTR>(&direct), 0);
  }
  // The template of a dialog on its own, as the dialog host parses it.
  for (std::size_t at = text.find("DIALOG "); at != std::string_view::npos;
       at = text.find("DIALOG ", at + 1)) {
    std::size_t id = 0;
    for (std::size_t i = at + 7; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      id = id * 10 + static_cast<std::size_t>(text[i] - '0');
      if (id > 0xFFFFFFFFu) break;
    }
    lp::DialogTemplate parsed;
    lp::ParseDialogTemplate(lp::FindDialogTemplate(module, static_cast<UINT>(id)), parsed);
    lp::ParseDialogTemplate(text.substr(at), parsed);
  }
  return 0;
}
