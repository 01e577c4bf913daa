#pragma once

#include <QString>

namespace kirt {

struct Node;

// The address a link item opens: its body, else its title, trimmed; "https://" goes in front of
// any text that does not begin with "http://" or "https://" (compared as written). "" when
// both are blank.
QString nodeLinkUrl(const Node &node);

} // namespace kirt
