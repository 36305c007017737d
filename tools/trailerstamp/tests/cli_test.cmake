# trailerstamp's command line, which scripts outside the build rely on.
#   cmake -DSTAMPER=cmd[|arg...] -DSAMPLE=stamped.exe -DWORK=dir -P cli_test.cmake
# SAMPLE is a program the build stamped with a 24-byte trailer; the test works
# on copies of it. The trailer bytes expected below were computed by
# hand-written Python from the cipher's description.
string(REPLACE "|" ";" STAMPER "${STAMPER}")
set(failures 0)

function(fail text)
  message(SEND_ERROR "${text}")
endfunction()

# run(<expected exit code> <expected stdout or "*"> args...)
function(run code out)
  execute_process(COMMAND ${STAMPER} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err)
  if(NOT rc STREQUAL code)
    fail("trailerstamp ${ARGN}: exit code ${rc}, expected ${code}\n${err}")
  endif()
  if(NOT out STREQUAL "*" AND NOT got STREQUAL out)
    fail("trailerstamp ${ARGN}: printed \"${got}\", expected \"${out}\"")
  endif()
endfunction()

function(expect_tail file size hex)
  file(SIZE ${file} total)
  math(EXPR at "${total} - ${size}")
  file(READ ${file} got OFFSET ${at} HEX)
  string(TOUPPER "${got}" got)
  if(NOT got STREQUAL hex)
    fail("last ${size} bytes of ${file}: ${got}, expected ${hex}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(exe ${WORK}/sample.exe)
file(COPY_FILE ${SAMPLE} ${exe})
file(SIZE ${exe} stamped)
math(EXPR image "${stamped} - 24")

# Stamping replaces whatever trailer the file has, of either layout.
run(0 "" ${exe} --vendor USB-DISK --product QUARVEL_FLASHUSB --prefs 1010)
file(SIZE ${exe} size)
math(EXPR want "${image} + 28")
if(NOT size EQUAL want)
  fail("28-byte stamp: size ${size}, expected ${want}")
endif()
expect_tail(${exe} 28 "866C9BDD6977B256826A98A27B7BAD42674DB6EC4DB4AC65E20FE8C0")
run(0 "USB-DISK\nQUARVEL_FLASHUSB\n1010\n" ${exe} --read)

foreach(round 1 2)
  run(0 "" ${exe} --product QUARVEL_FL --vendor ACME)
  file(SIZE ${exe} size)
  math(EXPR want "${image} + 24")
  if(NOT size EQUAL want)
    fail("24-byte stamp, round ${round}: size ${size}, expected ${want}")
  endif()
endforeach()
expect_tail(${exe} 16 "826A98A27B7BAD42674D000000000000")
run(0 "ACME\nQUARVEL_FL\n" ${exe} --read)

# Usage errors leave the file alone.
file(SHA256 ${exe} before)
foreach(args
    "${exe}"
    "${exe}|--read|--read"
    "${exe}|--vendor|USB-DISK"
    "${exe}|--vendor|USB-DISK|--product"
    "${exe}|--vendor|USB-DISK9|--product|P"
    "${exe}|--vendor|V|--product|QUARVEL_FLASHUSB1"
    "${exe}|--vendor|V|--product|P|--prefs|101"
    "${exe}|--vendor|V|--product|P|--prefs|10a0"
    "${exe}|--vendor|V|--vendor|W|--product|P"
    "${exe}|--read|--vendor|V"
    "${exe}|--verbose"
    "--read|${exe}")
  string(REPLACE "|" ";" args "${args}")
  run(2 "*" ${args})
endforeach()
file(SHA256 ${exe} after)
if(NOT before STREQUAL after)
  fail("a usage error changed the file")
endif()
run(2 "*")

# Files it cannot work on.
set(text ${WORK}/notes.txt)
file(WRITE ${text} "not a program, only some words that are longer than a header would be...\n")
run(1 "" ${text} --vendor V --product P)
run(1 "" ${text} --read)
run(1 "" ${WORK}/missing.exe --vendor V --product P)
run(1 "" ${WORK}/missing.exe --read)
file(REMOVE_RECURSE ${WORK})
