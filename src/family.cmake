# The family section.
