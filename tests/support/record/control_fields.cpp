/*
 * Looks up an instance's panel controls by member name at run time. One table of names and byte
 * offsets serves both functions: the name list follows its order, and the lookup reads the handle
 * stored at the matching offset.
 */
#include "tests/support/record/control_fields.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "model/motion_instance.h"

namespace testing_support {

namespace {

// The text and the offset come from the same token, so a renamed member cannot leave an old name
// behind: the table stops compiling instead.
#define VESTROW_FIELD(name) \
  { #name, offsetof(MotionInstance, name) }
// Built on the first call and shared afterwards. A control member added to MotionInstance stays
// unknown to both functions until it is listed here.
const std::vector<std::pair<std::string, size_t>> &fieldOffsets() {
  static const std::vector<std::pair<std::string, size_t>> fields = {
      VESTROW_FIELD(enableCtl),       VESTROW_FIELD(itemTypeLabel),
      VESTROW_FIELD(itemTypeCtl),     VESTROW_FIELD(itemListLabel),
      VESTROW_FIELD(objectListCtl),   VESTROW_FIELD(boneListCtl),
      VESTROW_FIELD(cameraListCtl),   VESTROW_FIELD(lightListCtl),
      VESTROW_FIELD(putFrameLabel),   VESTROW_FIELD(putFrameCtl),
      VESTROW_FIELD(startFrameLabel), VESTROW_FIELD(startFrameCtl),
      VESTROW_FIELD(endFrameLabel),   VESTROW_FIELD(endFrameCtl),
      VESTROW_FIELD(playRateLabel),   VESTROW_FIELD(playRateCtl),
      VESTROW_FIELD(posWorldCtl),     VESTROW_FIELD(posAmplitudeLabel),
      VESTROW_FIELD(xAssignCtl),      VESTROW_FIELD(xAmplitudeCtl),
      VESTROW_FIELD(yAssignCtl),      VESTROW_FIELD(yAmplitudeCtl),
      VESTROW_FIELD(zAssignCtl),      VESTROW_FIELD(zAmplitudeCtl),
      VESTROW_FIELD(rotWorldCtl),     VESTROW_FIELD(rotAmplitudeLabel),
      VESTROW_FIELD(hAssignCtl),      VESTROW_FIELD(hAmplitudeCtl),
      VESTROW_FIELD(pAssignCtl),      VESTROW_FIELD(pAmplitudeCtl),
      VESTROW_FIELD(bAssignCtl),      VESTROW_FIELD(bAmplitudeCtl),
      VESTROW_FIELD(eventListLabel),  VESTROW_FIELD(eventViewCtl),
      VESTROW_FIELD(addEventCtl),     VESTROW_FIELD(delEventCtl),
      VESTROW_FIELD(editEventCtl),    VESTROW_FIELD(saveCtl),
      VESTROW_FIELD(loadCtl),
  };
  return fields;
}
#undef VESTROW_FIELD

}  // namespace

const std::vector<std::string> &instanceControlFields() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto &field : fieldOffsets()) list.push_back(field.first);
    return list;
  }();
  return names;
}

// Null comes back for a null instance, for a name not in the table, and for a control whose stored
// handle is null, so the result alone does not tell these apart.
PanelControl *instanceControl(const void *instance, const std::string &field) {
  if (!instance) return nullptr;
  for (const auto &entry : fieldOffsets()) {
    if (entry.first != field) continue;
    PanelControl *handle = nullptr;
    std::memcpy(&handle, static_cast<const char *>(instance) + entry.second, sizeof handle);
    return handle;
  }
  return nullptr;
}

}  // namespace testing_support
