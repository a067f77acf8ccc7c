# Tests of the family section.
