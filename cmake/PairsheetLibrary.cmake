# A library of the program, one per folder: its sources, the alias pairsheet::NAME that every user
# links, and the repository root as the include directory those users see. AUTOMOC runs Qt's moc on
# it; PUBLIC and PRIVATE are its links as target_link_libraries takes them.
#   pairsheet_add_library(NAME name [AUTOMOC] SOURCES a.h a.cpp ...
#                         [PUBLIC lib...] [PRIVATE lib...])
function(pairsheet_add_library)
    cmake_parse_arguments(L "AUTOMOC" "NAME" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${L_NAME} STATIC ${L_SOURCES})
    add_library(pairsheet::${L_NAME} ALIAS ${L_NAME})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
    if(L_AUTOMOC)
        set_target_properties(${L_NAME} PROPERTIES AUTOMOC ON)
    endif()
endfunction()
