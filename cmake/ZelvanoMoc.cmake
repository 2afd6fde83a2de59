# The test and benchmark programs run moc through cmake/moc-own-headers.sh.in,
# which leaves the Qt and system include folders out of moc's search path.
# Called once, after every target is declared.
#
# Only there: moc learns from Qt's headers which argument types it may
# register for queued connections on its own, and for the program's and the
# libraries' classes that changes what it writes (the CTI library's socket
# states and SSL errors, for one). Every test and benchmark class got the same
# moc output either way; a later one whose queued connection carries a type
# declared by Qt (a socket state, say) registers it with qRegisterMetaType.

function(_zelvano_moc_targets dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${ZELVANO_MOC_WRAPPER}")
        endif()
    endforeach()
    get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _zelvano_moc_targets("${child}")
    endforeach()
endfunction()

function(zelvano_moc_own_headers)
    if(NOT TARGET Qt5::moc)
        return()
    endif()
    get_target_property(ZELVANO_QT_MOC Qt5::moc IMPORTED_LOCATION)
    set(ZELVANO_MOC_WRAPPER "${CMAKE_BINARY_DIR}/moc-own-headers.sh")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/moc-own-headers.sh.in" "${ZELVANO_MOC_WRAPPER}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    foreach(dir IN ITEMS tests bench)
        if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
            get_property(known DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY SUBDIRECTORIES)
            if("${CMAKE_SOURCE_DIR}/${dir}" IN_LIST known)
                _zelvano_moc_targets("${CMAKE_SOURCE_DIR}/${dir}")
            endif()
        endif()
    endforeach()
endfunction()
