# Lays out the manager as it runs: the program, the simulated device library
# and ASPI layer, the log-in program, the logo and the data folders.
#   cmake -DOUT=dir -DDATA=manager-source-dir -DFILES="a;b;c" -P layout.cmake
# Data folders are copied anew, so that a file removed from the sources goes too.
file(MAKE_DIRECTORY ${OUT})
foreach(f ${FILES})
  file(COPY ${f} DESTINATION ${OUT})
endforeach()
file(COPY ${DATA}/Setting.dat ${DATA}/Logo.bmp DESTINATION ${OUT})
foreach(d Languages Skins Boot)
  file(REMOVE_RECURSE ${OUT}/${d})
  file(MAKE_DIRECTORY ${OUT}/${d})
  if(IS_DIRECTORY ${DATA}/${d})
    file(GLOB entries ${DATA}/${d}/*)
    if(entries)
      file(COPY ${entries} DESTINATION ${OUT}/${d})
    endif()
  endif()
endforeach()
