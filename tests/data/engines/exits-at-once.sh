#!/bin/sh
# An engine that ends before it says anything.
exit 3
