# Writes the bytes of the file IN into OUT as a C array initializer list.
file(READ ${IN} CONTENT HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," CONTENT "${CONTENT}")
file(WRITE ${OUT} "${CONTENT}\n")
