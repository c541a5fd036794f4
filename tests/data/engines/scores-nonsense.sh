#!/bin/sh
# An engine that shakes hands properly and then reports a score that is no number.
while read -r line; do
    case "$line" in
        uci) echo "id name Nonsense"; echo "uciok" ;;
        isready) echo "readyok" ;;
        go*) echo "info depth 1 multipv 1 score cp banana pv e2e4"; echo "bestmove e2e4" ;;
        quit) exit 0 ;;
    esac
done
