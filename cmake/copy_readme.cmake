# Copies the readme beside the executable; the Windows build's copy starts with a UTF-8
# byte-order mark so that Notepad on older systems reads it as UTF-8.
file(READ "${IN}" content)
if(BOM)
  string(ASCII 239 187 191 bom)
  set(content "${bom}${content}")
endif()
file(WRITE "${OUT}.tmp" "${content}")
file(RENAME "${OUT}.tmp" "${OUT}")
