/*
 * Sends a line to syslog and to stderr, through "%s" so that percent signs in it stay text.
 */
#include "ClanktideCore/Log/SystemLog.hpp"

#include <syslog.h>

#include <cstdio>
#include <string>

namespace clanktide {

void writeSystemLog(std::string_view line)
{
    const std::string text(line);
    openlog("Clanktide", LOG_NDELAY, LOG_USER);
    syslog(LOG_NOTICE, "%s", text.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace clanktide
