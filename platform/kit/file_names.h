#pragma once
// Paths between the toolkit and the program. The toolkit holds names as Unicode strings and
// shows a name that is not UTF-8 with replacement marks; the program needs the name's own bytes,
// or it would read or write some other file.

#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "runtime/value.h"

namespace kit {

// The bytes of the path that the toolkit shows as `path` (absolute). A part of it that the
// toolkit could not spell (shown with replacement marks) is found again among the names in its
// folder; nothing when no name, or more than one, fits there.
std::optional<std::string> native_path_of(const QString& path);

// The code-page text of a local file URL's path, from the URL's own bytes.
rt::Text local_file_text(const QUrl& url);

}  // namespace kit
