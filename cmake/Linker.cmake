# Links with mold where it is installed (scripts/install-deps.sh installs it). The sanitizer builds'
# test programs are large, with every framework library linked whole: GNU ld takes about 10 s for
# one of them, mold about 2 s, which is a tenth of the test command's build time on two cores.
option(VELMOR_USE_MOLD "Link with mold when it is installed" ON)
find_program(VELMOR_MOLD_PROGRAM mold)
if(VELMOR_USE_MOLD AND VELMOR_MOLD_PROGRAM)
    add_link_options(-fuse-ld=mold)
endif()
