# Writes the file IN as a C++ raw string literal into OUT.
file(READ ${IN} CONTENT)
file(WRITE ${OUT} "R\"scenario(${CONTENT})scenario\"\n")
