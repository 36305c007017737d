# The manager's imports: the system libraries it binds on first use (the
# shell, the common dialogs, COM) must not come in through its import table,
# where they would load, with all they bring along, at every start. A static
# library's object that calls one of them directly brings the import with it
# into every program that links anything of that object.
#
#   cmake -DOBJDUMP=... -DPROGRAM=Tollvane.exe -P start_imports.cmake
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${dump}")
set(imports)
foreach(line ${lines})
  string(REPLACE "DLL Name: " "" name "${line}")
  string(TOLOWER "${name}" name)
  list(APPEND imports ${name})
endforeach()
set(unwanted)
foreach(late shell32.dll comdlg32.dll ole32.dll oleaut32.dll)
  if(late IN_LIST imports)
    list(APPEND unwanted ${late})
  endif()
endforeach()
if(unwanted)
  string(REPLACE ";" ", " unwanted "${unwanted}")
  string(REPLACE ";" ", " imports "${imports}")
  message(FATAL_ERROR "${PROGRAM} imports ${unwanted}, which it binds on first use\n  imports: ${imports}")
endif()
message(STATUS "imports: ${imports}")
