# kn_publish_headers(<target> [HEADERS <file>...])
#
# Makes the headers of the folder that defines <target> (all of them, or only the listed ones) the
# one folder of this repository that <target> and the targets linking it see, under the spelling
# the sources use ("metadata/ImageParams.h"). Each library calls it instead of publishing the
# repository root, so a source sees its own folder and the folders of the targets it links, and
# an include that points up or sideways fails to compile.
#
# The headers are links in a folder of the build tree per target, at the path they have in the
# source tree: <build>/include/kn_metadata/metadata/ImageParams.h -> <source>/metadata/ImageParams.h.
# Links to single files, not to the folder, so that "widgets" does not also bring in
# "widgets/logic", which is a target of its own. A header added to the folder is linked at the
# next build (the folder is globbed at every build); one that is removed loses its link.
#
# The compiler also finds a quoted include beside the including file, and from every include
# folder by any path, so "../mainwindow/MainForm.h" would still compile in dialogs/. Each build of
# the target therefore first checks the includes of its folder (kn_check_folder_includes).
function(kn_publish_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "HEADERS")
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kn_publish_headers: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()

    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_HEADERS)
        set(headers ${ARG_HEADERS})
        foreach(header ${headers})
            if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
                message(FATAL_ERROR "kn_publish_headers(${target}): no ${folder}/${header}")
            endif()
        endforeach()
    else()
        set(patterns)
        foreach(extension h hh hpp hxx inl ipp)
            list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.${extension})
        endforeach()
        file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${patterns})
    endif()

    set(root ${PROJECT_BINARY_DIR}/include/${target})
    set(links ${root}/${folder})
    # The links of the last run go first (never what they point at), so that a removed header
    # leaves no link behind.
    if(IS_SYMLINK ${links})
        file(REMOVE ${links})
    elseif(IS_DIRECTORY ${links})
        file(GLOB old_links LIST_DIRECTORIES true ${links}/*)
        foreach(link ${old_links})
            if(IS_SYMLINK ${link})
                file(REMOVE ${link})
            else()
                message(FATAL_ERROR "kn_publish_headers(${target}): ${link} is not a link")
            endif()
        endforeach()
    endif()
    file(MAKE_DIRECTORY ${links})
    foreach(header ${headers})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${links}/${header} SYMBOLIC)
    endforeach()

    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()

    # What the target shows, for the check of the link graph against the layers
    # (kn_write_layer_links): its folder, or its single headers.
    if(ARG_HEADERS)
        list(TRANSFORM headers PREPEND ${folder}/ OUTPUT_VARIABLE shown)
    else()
        set(shown ${folder}/)
    endif()
    set_property(TARGET ${target} PROPERTY KN_FOLDER ${folder})
    set_property(TARGET ${target} PROPERTY KN_SHOWN ${shown})
    set_property(GLOBAL APPEND PROPERTY KN_PUBLISHING_TARGETS ${target})
    kn_check_folder_includes(${target} "${folder}")
endfunction()

# kn_check_folder_includes(<target> <folder>)
#
# Makes <target> build only after `scripts/check-layers --folder <folder>` passed on the sources
# of its folder, so that an include pointing up, however it is spelled (from the root, with
# "../", by absolute path), stops the build with the file and line. The check runs again when a
# file of the folder or the script changes; targets of one folder share it.
function(kn_check_folder_includes target folder)
    string(MAKE_C_IDENTIFIER "kn_includes_${folder}" check)
    if(NOT TARGET ${check})
        set(patterns)
        foreach(extension h hh hpp hxx inl ipp c cc cpp cxx)
            list(APPEND patterns ${PROJECT_SOURCE_DIR}/${folder}/*.${extension})
        endforeach()
        file(GLOB files CONFIGURE_DEPENDS ${patterns})
        set(stamp ${PROJECT_BINARY_DIR}/include/${check}.checked)
        add_custom_command(OUTPUT ${stamp}
            COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers --folder ${folder}
            COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
            DEPENDS ${PROJECT_SOURCE_DIR}/scripts/check-layers ${files}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            COMMENT "Checking that the includes of ${folder}/ point down"
            VERBATIM)
        add_custom_target(${check} DEPENDS ${stamp})
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        add_dependencies(${target} ${check})
    endif()
endfunction()

# kn_write_layer_links(<file>)
#
# Writes the link graph of the targets that publish their headers, one line per target: its name,
# its folder, and what each of the project's libraries it links shows it (a folder "metadata/" or
# single headers "notebook/NotebookExeNames.h"). `scripts/check-layers --links <file>` checks it
# against the layers, so that a wrong-way include cannot be made to compile by a wrong-way link.
# Call it after every library is defined.
function(kn_write_layer_links file)
    get_property(targets GLOBAL PROPERTY KN_PUBLISHING_TARGETS)
    set(lines)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            get_target_property(links ${target} LINK_LIBRARIES)
        endif()
        get_target_property(folder ${target} KN_FOLDER)
        set(line ${target} ${folder})
        foreach(link ${links})
            if(TARGET ${link} AND link IN_LIST targets)
                get_target_property(shown ${link} KN_SHOWN)
                list(APPEND line ${shown})
            endif()
        endforeach()
        list(JOIN line " " line)
        string(APPEND lines "${line}\n")
    endforeach()
    file(WRITE ${file} "${lines}")
endfunction()
