#!/bin/sh
# An engine whose line holds a move that is not legal in the position.
while read -r line; do
    case "$line" in
        uci) echo "id name Illegal"; echo "uciok" ;;
        isready) echo "readyok" ;;
        go*) echo "info depth 1 multipv 1 score cp 20 pv e2e5"; echo "bestmove e2e5" ;;
        quit) exit 0 ;;
    esac
done
