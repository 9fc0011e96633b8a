// The description file of a session: the session information as text, one field a line, in UTF-8 with
// CR LF line ends (every line feed, also one inside a field, becomes carriage return and line feed).
#pragma once

#include <QByteArray>

#include "session/session_saving.h"

namespace orvista::session {

QByteArray descriptionText(const SessionInformation& information);

}  // namespace orvista::session
