#!/bin/sh
# A program that talks, but not UCI.
i=0
while [ $i -lt 200 ]; do
    echo "Welcome to my chess program. Type your move:"
    i=$((i + 1))
done
exec cat > /dev/null
