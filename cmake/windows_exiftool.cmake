# ExifTool for Windows in the Windows package: its executable and, beside it, exiftool_files\
# (Perl's DLLs and modules, which the executable loads from there), and the licence texts of both.
#
#   kestrova_install_windows_exiftool(FOLDER EXIFTOOL_DESTINATION LICENCE_DESTINATION)
#
# FOLDER holds exiftool.exe, or exiftool(-k).exe as ExifTool's own zip has it (the "-k" in the
# name would make it wait for a key press before it ends), and exiftool_files\. The texts are taken
# from exiftool_files\, where every build of ExifTool for Windows keeps them: ExifTool's own terms
# (from the AUTHOR section of its documentation), Perl's (from Strawberry Perl's licence archive,
# which also goes in whole, for the libraries inside the Perl runtime), and the Windows build's
# readme and licence.
function(kestrova_install_windows_exiftool folder exiftool_destination licence_destination)
    set(files "${folder}/exiftool_files")
    if(EXISTS "${folder}/exiftool.exe")
        set(executable "${folder}/exiftool.exe")
    elseif(EXISTS "${folder}/exiftool(-k).exe")
        set(executable "${folder}/exiftool(-k).exe")
    else()
        message(FATAL_ERROR "No exiftool.exe or exiftool(-k).exe in ${folder}")
    endif()
    foreach(name IN ITEMS windows_exiftool.txt Licenses_Strawberry_Perl.zip readme_windows.txt LICENSE)
        if(NOT EXISTS "${files}/${name}")
            message(FATAL_ERROR "ExifTool for Windows in ${folder} lacks exiftool_files/${name}, "
                                "whose licence text the package must carry")
        endif()
    endforeach()

    file(READ "${files}/windows_exiftool.txt" documentation)
    string(REPLACE "\r\n" "\n" documentation "${documentation}")
    if(NOT documentation MATCHES "\nAUTHOR\n(.*)\nSEE ALSO\n")
        message(FATAL_ERROR "${files}/windows_exiftool.txt has no AUTHOR section, which states ExifTool's licence")
    endif()
    set(licences "${CMAKE_CURRENT_BINARY_DIR}/exiftool-licences")
    file(REMOVE_RECURSE "${licences}")
    file(WRITE "${licences}/ExifTool.txt"
         "ExifTool, in bin\\windows\\, as its documentation (exiftool_files\\windows_exiftool.txt) states:\n\n"
         "${CMAKE_MATCH_1}\nPerl's terms are in Perl-Artistic.txt and Perl-Copying.txt beside this file.\n")
    file(ARCHIVE_EXTRACT INPUT "${files}/Licenses_Strawberry_Perl.zip" DESTINATION "${licences}/zip"
         PATTERNS perl/Artistic perl/Copying)
    foreach(name IN ITEMS Artistic Copying)
        if(NOT EXISTS "${licences}/zip/perl/${name}")
            message(FATAL_ERROR "${files}/Licenses_Strawberry_Perl.zip lacks perl/${name}")
        endif()
    endforeach()

    install(PROGRAMS "${executable}" DESTINATION "${exiftool_destination}" RENAME exiftool.exe)
    install(DIRECTORY "${files}" DESTINATION "${exiftool_destination}")
    install(FILES "${licences}/ExifTool.txt" "${files}/Licenses_Strawberry_Perl.zip"
            DESTINATION "${licence_destination}")
    install(FILES "${licences}/zip/perl/Artistic" DESTINATION "${licence_destination}" RENAME Perl-Artistic.txt)
    install(FILES "${licences}/zip/perl/Copying" DESTINATION "${licence_destination}" RENAME Perl-Copying.txt)
    install(FILES "${files}/readme_windows.txt" DESTINATION "${licence_destination}"
            RENAME ExifTool-for-Windows-readme.txt)
    install(FILES "${files}/LICENSE" DESTINATION "${licence_destination}" RENAME ExifTool-for-Windows-LICENSE.txt)
endfunction()
