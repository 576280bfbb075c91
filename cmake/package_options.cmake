# SPDX-License-Identifier: MIT
# Read by cpack as it makes a package. A zip stores its files' times as local
# times: they are taken in UTC, so that the zip is the same whatever the time
# zone of the machine that makes it.
set(ENV{TZ} UTC0)
