#!/bin/sh
# An engine that crashes once it is asked to search.
while read -r line; do
    case "$line" in
        uci) echo "id name Fragile"; echo "uciok" ;;
        isready) echo "readyok" ;;
        go*) echo "info depth 1 multipv 1 score cp 20 pv e2e4"; kill -SEGV $$ ;;
    esac
done
