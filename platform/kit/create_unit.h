#pragma once
// Making a live unit of any kind from its stored record.

#include <QImage>
#include <future>
#include <memory>

#include "kit/unit.h"

namespace kit {

// The unit of the record's kind, or null for a kind that is no unit. `stored_picture` is the
// decoding started ahead for a picture box's stored picture; other kinds have none.
std::unique_ptr<Unit> create_unit(KitWindow& window, int id, const rt::UnitRecord& record,
                                  std::future<QImage> stored_picture);

}  // namespace kit
