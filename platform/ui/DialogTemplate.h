// Dialog templates: the controls of a dialog as kept in the resource text.
#pragma once

#include <string_view>
#include <vector>

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/core/String.h"

namespace ltv::platform {

// Template syntax (inside a DIALOG block of the resource text; see Resources.h):
//   DIALOG <id> "<caption>"
//   <KIND> <control id> "<text>" [<x>,<y>,<width>,<height>] [READONLY] [GROUP] [NOTAB]
//   ...
//   END
// KIND is LABEL, EDIT, PASSWORD (an edit that hides its characters), CHECKBOX, RADIO, BUTTON
// or DEFBUTTON (the default push button). Controls are listed in tab order; every kind but
// LABEL takes the tab unless NOTAB is given. GROUP starts a group (radio buttons of one group
// exclude each other). Labels usually have the id -1. Position and size are in dialog units
// and let a text driver pair a label with the field on its row. Texts use the escapes
// \" \\ \n \t; '#' starts a comment line.
enum class ControlKind { Label, Edit, Password, CheckBox, Radio, Button, DefaultButton };

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Label;
  String text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool readOnly = false;
  bool group = false;
  bool tabStop = false;

  bool IsField() const { return kind == ControlKind::Edit || kind == ControlKind::Password; }
  bool IsButton() const {
    return kind == ControlKind::Button || kind == ControlKind::DefaultButton;
  }
};

struct DialogTemplate {
  UINT id = 0;
  String caption;
  std::vector<ControlTemplate> controls;

  // The control `id` (the first one with that id), or NULL.
  LTV_PLATFORM_API const ControlTemplate* Find(int controlId) const;
};

// Parses one DIALOG block (from its DIALOG line to its END line); false for bad syntax.
LTV_PLATFORM_API bool ParseDialogTemplate(std::string_view text, DialogTemplate& outTemplate);

}  // namespace ltv::platform
