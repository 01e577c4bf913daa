/*
 * Turns a node's text into a web address, preferring the body over the title.
 */
#include "functions/node_link.h"

#include "models/node.h"

using namespace Qt::StringLiterals;

namespace kirt {

QString nodeLinkUrl(const Node &node)
{
    QString text = node.body.value_or(QString()).trimmed();
    // A body of only whitespace is empty by now too.
    if (text.isEmpty())
        text = node.title.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(u"http://"_s) || text.startsWith(u"https://"_s))
        return text;
    return u"https://"_s + text;
}

} // namespace kirt
