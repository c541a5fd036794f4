#!/bin/sh
# An engine that answers uci with an endless stream of lines.
while :; do
    echo "info string more"
done
