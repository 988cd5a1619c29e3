#include "kit/create_unit.h"

#include "kit/button.h"
#include "kit/dialogs.h"
#include "kit/drop_target.h"
#include "kit/edit_box.h"
#include "kit/label.h"
#include "kit/picture_box.h"
#include "kit/skin.h"
#include "kit/slider.h"
#include "kit/trans_label.h"

namespace kit {

std::unique_ptr<Unit> create_unit(KitWindow& w, int id, const rt::UnitRecord& r, std::future<QImage> stored_picture) {
  switch (r.kind) {
    case rt::UnitKind::label:
      return std::make_unique<Label>(w, id, r);
    case rt::UnitKind::picture_box:
      return std::make_unique<PictureBox>(w, id, r, std::move(stored_picture));
    case rt::UnitKind::button:
      return std::make_unique<Button>(w, id, r);
    case rt::UnitKind::slider:
      return std::make_unique<Slider>(w, id, r);
    case rt::UnitKind::edit_box:
      return std::make_unique<EditBox>(w, id, r);
    case rt::UnitKind::trans_label:
      return std::make_unique<TransLabel>(w, id, r);
    case rt::UnitKind::window_skin:
      return std::make_unique<Skin>(w, id, r);
    case rt::UnitKind::drop_target:
      return std::make_unique<DropTargetUnit>(w, id, r);
    case rt::UnitKind::common_dialog:
      return std::make_unique<CommonDialogUnit>(w, id, r);
    case rt::UnitKind::window:
      break;
  }
  return nullptr;
}

}  // namespace kit
