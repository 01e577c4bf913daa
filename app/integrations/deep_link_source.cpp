/*
 * Holds the one process-wide link source, created on first use.
 */
#include "integrations/deep_link_source.h"

namespace kirt {

DeepLinkSource &DeepLinkSource::instance()
{
    static DeepLinkSource source;
    return source;
}

} // namespace kirt
