# A manual page as plain text for the Windows zip: UTF-8, CR LF line ends (as
# Notepad on older Windows needs), no overstrike or escape sequences.
#   cmake -DGROFF=groff -DPAGE=x.1 -DTEXT=x.txt -P ManualText.cmake
execute_process(COMMAND ${GROFF} -man -Tutf8 -rHY=0 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors)
    message(FATAL_ERROR "${PAGE} could not be formatted: ${status} ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
