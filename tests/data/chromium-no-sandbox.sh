#!/bin/sh
# Chromium refuses to start as root unless its sandbox is switched off. Tests that run as root
# print through this script in place of the browser itself.
exec chromium --no-sandbox "$@"
