/*
 * Supplies the base address from the current world's ServerLinkConfig on every call.
 */
#include "net/network_communication_url.h"

#include "net/server_link_config.h"

namespace tb {

std::string NetworkCommunicationURL::DOMAIN_NAME() { return ServerLinkConfig::Current().base_url; }

}  // namespace tb
