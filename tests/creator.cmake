# Tests of the creator tools.
