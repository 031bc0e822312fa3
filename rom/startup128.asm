; Mirelt's own start-up ROM for the 128K Spectrums: ROM 0 of the 128 and +2, ROMs 0 to 2 of
; the +2A and +3, beside a 48K BASIC as ROM 1 of the 128 and +2 (ROM 3 of the +2A and +3).
;
; It starts the machine as the 128 starts it (the normal memory map with paging unlocked, the
; AY silent, every RAM bank cleared, the normal screen) and shows a menu. "48 BASIC" resets into
; the BASIC; "Tape Loader" sets the BASIC up itself, as the 128's own BASIC does, and has it run
; LOAD "", so the tape loads through the BASIC's own loader. Either way paging stays unlocked
; and BANKM holds the paging value, so 128K programs can page memory and play the AY.
;
; pasmo --alocal: labels starting with _ are local to the label before them.

; Ports.
PAGING          equ 0x7FFD      ; bits 0-2 the RAM bank at 0xC000, 3 the screen, 4 the ROM, 5 lock
PLUS3_PAGING    equ 0x1FFD      ; +2A/+3: bit 2 the ROM's high bit; the 128 and +2 see 0x7FFD
AY_SELECT       equ 0xFFFD
AY_WRITE        equ 0xBFFD
ULA             equ 0xFE

BASIC_ROM       equ 0x10        ; bit 4 of 0x7FFD
BASIC_ROM_HIGH  equ 0x04        ; bit 2 of 0x1FFD

; The 128's system variables that its programs read: the last values written to the ports.
BANKM           equ 0x5B5C
BANK678         equ 0x5B67

; The BASIC's system variables.
KSTATE          equ 0x5C00
REPDEL          equ 0x5C09      ; and REPPER after it
STRMS           equ 0x5C10
CHARS           equ 0x5C36
RASP            equ 0x5C38      ; and PIP after it
ERR_NR          equ 0x5C3A      ; IY points here while the BASIC runs
ERR_SP          equ 0x5C3D
BORDCR          equ 0x5C48
VARS            equ 0x5C4B
CHANS           equ 0x5C4F
PROG            equ 0x5C53
DATADD          equ 0x5C57
E_LINE          equ 0x5C59
DF_SZ           equ 0x5C6B
FRAMES          equ 0x5C78
UDG             equ 0x5C7B
BASIC_FLAG      equ 0x5C80      ; set to 0xFF by the free BASIC's own start
ATTR_P          equ 0x5C8D
RAMTOP          equ 0x5CB2
P_RAMT          equ 0x5CB4

; Where the BASIC's start puts its areas on a machine with RAM up to 0xFFFF.
CHANNELS        equ 0x5CB6      ; channel K first: its output, then its input routine
PROGRAM         equ 0x5CCB      ; after the channel data and their end marker
UDG_AREA        equ 0xFF58      ; 21 graphics, 8 bytes each, to 0xFFFF
BASIC_RAMTOP    equ UDG_AREA - 1
BASIC_STACK     equ BASIC_RAMTOP - 1
BASIC_ERROR_SP  equ BASIC_RAMTOP - 3

; In the BASIC ROM: its start-up tables and the routines the loader uses.
BASIC_CHANNELS  equ 0x15AF      ; the initial channel data, 21 bytes
BASIC_STREAMS   equ 0x15C6      ; the initial stream data, 14 bytes
BASIC_FONT      equ 0x3C00      ; its character set, 256 bytes below the space
BASIC_CLS       equ 0x0D6B
BASIC_MAIN      equ 0x12A9      ; the top of its main loop: read a line, then run it

; This ROM's RAM, in the printer buffer beside the 128's variables (the free BASIC keeps a
; palette below 0x5B40 and NMIADD at its top): two variables of the menu, the routines that page
; the BASIC in (copied to RAM, as they run on while the ROM changes) and the menu's stack.
SELECTED        equ 0x5B40      ; the highlighted item
HELD_KEY        equ 0x5B41      ; the key read last, so that holding one acts once
RAM_CODE        equ 0x5B68
MENU_STACK      equ 0x5C00
RAM_CODE_END    equ MENU_STACK - 32 ; the stack never grows deeper
NMIADD          equ 0x5BFE      ; the free BASIC's NMI routine, none when 0

; This ROM's character set, at the top of the ROM as in the BASIC: the glyph of character c at
; FONT + 8 * c, from the space to 0x7F.
FONT            equ 0x3C00
SLANT           equ 0x7F        ; the title bar's stripes

; The screen.
ATTRIBUTES      equ 0x5800
INK_RED         equ 2
BACKGROUND      equ 0x38        ; black on white
WINDOW          equ 0x78        ; black on bright white
TITLE_BAR       equ 0x47        ; bright white on black
BAR             equ 0x68        ; black on bright cyan: the highlighted item
HINT            equ 0x39        ; blue on white

WINDOW_ROW      equ 8           ; its title bar
WINDOW_COLUMN   equ 6
WINDOW_WIDTH    equ 20
WINDOW_HEIGHT   equ 5           ; title bar included
FIRST_ITEM_ROW  equ WINDOW_ROW + 2
ITEM_COLUMN     equ WINDOW_COLUMN + 2
ITEM_COUNT      equ 2
HINT_ROW        equ WINDOW_ROW + WINDOW_HEIGHT + 2

; Keys as read_key gives them: the cursor keys and ENTER, or an item's hot key.
KEY_UP          equ 1
KEY_DOWN        equ 2
KEY_ENTER       equ 3
KEY_ITEM        equ 0x80        ; plus the item's number

        org 0x0000
reset:
        di
        jp start
; Tells this ROM from the BASIC once the paging has chosen a ROM.
signature:
        db "Mirelt"

        ds 0x0038 - $
; IM 1 while a program has paged this ROM in: the frame counter goes on counting.
interrupt:
        push hl
        ld hl,FRAMES
        inc (hl)
        jr nz,_counted
        inc l
        inc (hl)
        jr nz,_counted
        inc l
        inc (hl)
_counted:
        pop hl
        ei
        ret

        ds 0x0066 - $
nmi:
        retn

start:
        ld bc,PLUS3_PAGING
        xor a
        out (c),a               ; the +2A/+3's normal map and ROM 0
        ld b,PAGING >> 8
        out (c),a               ; ROM 0, bank 0 at 0xC000, the normal screen, unlocked
        ld sp,MENU_STACK
        call silence_ay
        ld a,7
        out (ULA),a             ; a white border, the speaker and MIC quiet

; Every RAM bank cleared through the slot at 0xC000, 16 KB of pushes each (so no stack here).
        ld e,7
_clear_bank:
        ld bc,PAGING
        out (c),e
        ld hl,0
        ld sp,hl
        ld b,0                  ; 256 rounds of 32 pushes
_clear_round:
        rept 32
        push hl
        endm
        djnz _clear_round
        dec e
        jp p,_clear_bank        ; ends with bank 0 paged, as at the start

        ld sp,MENU_STACK
        im 1
        ei
        call draw_menu
        call read_key
        ld (HELD_KEY),a         ; a key held through the reset chooses nothing
        xor a
        ld (SELECTED),a
        call paint_items

menu:
        halt
        call read_key
        ld hl,HELD_KEY
        cp (hl)
        jr z,menu
        ld (hl),a
        or a
        jr z,menu               ; let go
        cp KEY_UP
        jr z,_up
        cp KEY_DOWN
        jr z,_down
        cp KEY_ENTER
        jr z,choose
        sub KEY_ITEM            ; a hot key: its item, chosen at once
        ld (SELECTED),a
        call paint_items
        jr choose
_up:
        ld a,(SELECTED)
        dec a
        jp p,_moved
        ld a,ITEM_COUNT - 1
        jr _moved
_down:
        ld a,(SELECTED)
        inc a
        cp ITEM_COUNT
        jr c,_moved
        xor a
_moved:
        ld (SELECTED),a
        call paint_items
        jr menu

; The chosen item starts once every key is up, so the BASIC does not see the key.
choose:
        halt
        xor a
        in a,(ULA)              ; every half-row at once
        cpl
        and 0x1F
        jr nz,choose
        ld a,(SELECTED)
        call item_entry
        inc hl
        inc hl
        inc hl
        ld e,(hl)
        inc hl
        ld d,(hl)
        ex de,hl
        jp (hl)

; Silences the AY: every register 0 but the mixer, which turns every tone and noise off.
silence_ay:
        ld d,13
_register:
        ld bc,AY_SELECT
        out (c),d
        ld a,d
        cp 7
        ld a,0
        jr nz,_value
        dec a
_value:
        ld b,AY_WRITE >> 8
        out (c),a
        dec d
        jp p,_register
        ret

; A = the key held now (0 for none); the first found in the table counts.
read_key:
        ld hl,keys
_next:
        ld a,(hl)
        or a
        ret z
        inc hl
        in a,(ULA)              ; the half-row whose address line is low
        and (hl)
        inc hl
        ld a,(hl)
        inc hl
        jr nz,_next             ; its bit is set: not pressed
        ret

; The half-row (high byte of the port), the key's bit in it, what it means. The cursor keys
; are CAPS SHIFT with 7 and 6; 7 and 6 alone do as well, as on a cursor joystick.
keys:
        db 0xEF, 0x08, KEY_UP           ; 7
        db 0xEF, 0x10, KEY_DOWN         ; 6
        db 0xBF, 0x01, KEY_ENTER
        db 0xFB, 0x10, KEY_ITEM + 0     ; T
        db 0x7F, 0x10, KEY_ITEM + 1     ; B
        db 0

; The items: text, the column of its hot key in the text, and where it starts.
items:
        dw text_tape_loader
        db 0
        dw tape_loader
        dw text_48_basic
        db 3
        dw basic48

; HL = the entry of item A.
item_entry:
        ld l,a
        add a,a
        add a,a
        add a,l                 ; 5 bytes an item
        ld hl,items
        add a,l
        ld l,a
        ret nc
        inc h
        ret

; B = row, C = column: DE = the address of the cell's top pixel line, HL its attribute.
cell_address:
        ld a,b
        and 0x18
        or 0x40
        ld d,a
        ld a,b
        and 7
        rrca
        rrca
        rrca
        or c
        ld e,a
        ld l,a
        ld a,b
        rrca
        rrca
        rrca
        and 3
        or ATTRIBUTES >> 8
        ld h,a
        ret

; Prints the text at HL, ended by 0, from the cell whose top line is at DE.
print:
        ld a,(hl)
        or a
        ret z
        inc hl
        push hl
        push de
        ld l,a
        ld h,0
        add hl,hl
        add hl,hl
        add hl,hl
        ld de,FONT
        add hl,de
        pop de
        push de
        ld b,8
_line:
        ld a,(hl)
        ld (de),a
        inc hl
        inc d
        djnz _line
        pop de
        inc e
        pop hl
        jr print

; B attribute bytes from HL made A.
fill_attributes:
        ld (hl),a
        inc hl
        djnz fill_attributes
        ret

draw_menu:
        ld hl,ATTRIBUTES
        ld de,ATTRIBUTES + 1
        ld bc,767
        ld (hl),BACKGROUND
        ldir

        ld bc,WINDOW_ROW * 256 + WINDOW_COLUMN
        call cell_address
        ld a,TITLE_BAR
        ld b,WINDOW_WIDTH
        call fill_attributes
        ld c,WINDOW_HEIGHT - 1
_body:
        ld de,32 - WINDOW_WIDTH
        add hl,de
        ld a,WINDOW
        ld b,WINDOW_WIDTH
        call fill_attributes
        dec c
        jr nz,_body

        ld bc,WINDOW_ROW * 256 + WINDOW_COLUMN + 1
        call cell_address
        ld hl,text_title
        call print

; The stripes: each slant cell takes the colour before it as paper and the next as ink.
        ld bc,WINDOW_ROW * 256 + WINDOW_COLUMN + WINDOW_WIDTH - 1 - STRIPES
        call cell_address
        push hl
        ld hl,text_stripes
        call print
        pop hl
        ld de,stripe_colours
        ld b,STRIPES
_stripe:
        ld a,(de)
        ld (hl),a
        inc de
        inc hl
        djnz _stripe

        xor a
_text:
        push af
        call item_cell
        pop af
        push af
        call item_entry
        ld a,(hl)
        inc hl
        ld h,(hl)
        ld l,a
        call print
        pop af
        inc a
        cp ITEM_COUNT
        jr c,_text

; The window's outline: one line of ink down each side of the rows under the title bar, and
; the bottom line of the last row.
        ld c,WINDOW_HEIGHT - 1
        ld b,WINDOW_ROW + 1
_side_row:
        push bc
        ld c,WINDOW_COLUMN
        call cell_address
        ld b,8
_side_line:
        ld a,(de)
        or 0x80
        ld (de),a
        ld a,e
        add a,WINDOW_WIDTH - 1
        ld l,a
        ld h,d
        set 0,(hl)
        inc d
        djnz _side_line
        pop bc
        inc b
        dec c
        jr nz,_side_row
        dec d                   ; the last row's bottom line
        ld l,e
        ld h,d
        ld b,WINDOW_WIDTH
_bottom:
        ld (hl),0xFF
        inc l
        djnz _bottom

        ld hl,text_hint
        ld b,HINT_ROW
        jp print_centred

; Prints the text at HL centred on row B, in the hint's colours, over whatever the row held.
print_centred:
        push hl
        push bc
        ld c,0
        call cell_address
        ld a,HINT
        ld b,32
        call fill_attributes
        ld b,8
_clear:
        push bc
        ld l,e
        ld h,d
        ld b,32
_clear_byte:
        ld (hl),0
        inc l
        djnz _clear_byte
        inc d
        pop bc
        djnz _clear
        pop bc                  ; B = the row
        pop hl
        push hl
        ld c,32
_count:
        ld a,(hl)
        or a
        jr z,_counted
        inc hl
        dec c
        jr _count
_counted:
        srl c                   ; (32 - length) / 2
        call cell_address
        pop hl
        jp print

; The items' rows in the window's colours, the highlighted one in the bar's, and each hot key
; in red.
paint_items:
        xor a
_item:
        push af
        call item_cell          ; HL = the attribute of the item's first character
        pop af
        push af
        push hl
        ld hl,SELECTED
        cp (hl)
        ld c,WINDOW
        jr nz,_colour
        ld c,BAR
_colour:
        call item_entry
        inc hl
        inc hl
        ld e,(hl)               ; the hot key's column in the text
        ld d,0
        pop hl
        push hl
        ld a,l
        sub ITEM_COLUMN - WINDOW_COLUMN
        ld l,a                  ; the row's first attribute in the window
        ld a,c
        ld b,WINDOW_WIDTH
        call fill_attributes
        pop hl
        add hl,de
        ld a,c
        and 0xF8
        or INK_RED
        ld (hl),a
        pop af
        inc a
        cp ITEM_COUNT
        jr c,_item
        ret

; A = item: DE = the top line of its text's first cell, HL that cell's attribute.
item_cell:
        add a,FIRST_ITEM_ROW
        ld b,a
        ld c,ITEM_COLUMN
        jp cell_address

; "48 BASIC": the BASIC's own reset.
basic48:
        ld ix,0
        jr enter_basic

; "Tape Loader": the BASIC's system variables as its own start sets them, then the routine in
; RAM reads its tables from it, and its main loop is handed LOAD "" as if it had been typed.
tape_loader:
        di
        ld iy,ERR_NR
        ld (iy+0),0xFF          ; no error
        ld a,0xFF
        ld (KSTATE),a
        ld (KSTATE + 4),a
        ld (BASIC_FLAG),a
        ld hl,0x0219            ; the free BASIC's key repeat: 25 frames, then every 2
        ld (REPDEL),hl
        ld hl,BASIC_FONT
        ld (CHARS),hl
        ld hl,0x003C            ; the warning buzz, and no key click
        ld (RASP),hl
        ld hl,BASIC_ERROR_SP
        ld (ERR_SP),hl
        ld a,BACKGROUND
        ld (BORDCR),a
        ld (ATTR_P),a
        ld hl,CHANNELS
        ld (CHANS),hl
        ld hl,PROGRAM - 1
        ld (DATADD),hl
        inc hl
        ld (PROG),hl
        ld (VARS),hl
        ld (hl),0x80            ; no variables
        inc hl
        ld (E_LINE),hl
        ld a,2
        ld (DF_SZ),a
        ld hl,UDG_AREA
        ld (UDG),hl
        ld hl,BASIC_RAMTOP
        ld (RAMTOP),hl
        ld (hl),0x3E            ; the end of the GO SUB stack
        ld hl,0xFFFF
        ld (P_RAMT),hl
        ld ix,RAM_TAPE_SETUP

; Goes to IX in the BASIC ROM, paged in by the routine in RAM. Nothing is on the stack now, and
; nothing goes there: the menu's stack held NMIADD.
enter_basic:
        di
        ld hl,0
        ld (NMIADD),hl
        ld a,BASIC_ROM
        ld (BANKM),a
        ld a,BASIC_ROM_HIGH
        ld (BANK678),a
        ld hl,ram_code
        ld de,RAM_CODE
        ld bc,ram_code_end - ram_code
        ldir
        jp RAM_PAGE_BASIC

; The paging found no BASIC ROM but this one again: the +2A and +3 with the simplified timing
; page like the 128 and never reach ROM 3. ROM 0 comes back, and the menu says so and goes on.
no_basic:
        xor a
        ld bc,PLUS3_PAGING
        out (c),a
        ld b,PAGING >> 8
        out (c),a
        ld sp,MENU_STACK
        ld (BANKM),a
        ld (BANK678),a
        ld hl,text_no_basic
        ld b,HINT_ROW
        call print_centred
        ld hl,text_no_basic_why
        ld b,HINT_ROW + 1
        call print_centred
        ei
        jp menu

; Copied to RAM_CODE and run there.
ram_code:
; Pages the BASIC in (ROM 1, or ROM 3 on the +2A/+3) and goes to IX in it. Finding a copy of
; this ROM there instead, it goes on in the copy.
r_page_basic:
        ld bc,PLUS3_PAGING
        ld a,BASIC_ROM_HIGH
        out (c),a
        ld b,PAGING >> 8
        ld a,BASIC_ROM
        out (c),a
        ld hl,(signature)
        ld de,"M" + "i" * 256
        or a
        sbc hl,de
        jp z,no_basic
        jp (ix)

; The rest of the BASIC's start, from its own tables, then its main loop.
r_tape_setup:
        ld sp,BASIC_STACK
        ld hl,BASIC_CHANNELS
        ld de,CHANNELS
        ld bc,21
        ldir
        ld hl,BASIC_STREAMS
        ld de,STRMS
        ld bc,14
        ldir
        ld hl,BASIC_FONT + 8 * 'A'      ; the graphics start as copies of A to U
        ld de,UDG_AREA
        ld bc,21 * 8
        ldir
        call BASIC_CLS
        ld hl,(CHANNELS + 2)
        ld (RAM_KEYBOARD),hl
        ld hl,RAM_TYPE
        ld (CHANNELS + 2),hl
        ei
        jp BASIC_MAIN

; Channel K's input while the command is typed: one character a call. With the last one the
; BASIC's own keyboard input comes back.
r_type:
        ld hl,(RAM_NEXT)
        ld a,(hl)
        inc hl
        ld (RAM_NEXT),hl
        cp 0x0D
        jr nz,_typed
        ld hl,(RAM_KEYBOARD)
        ld (CHANNELS + 2),hl
_typed:
        scf
        ret
r_next:
        dw RAM_COMMAND
r_keyboard:
        dw 0
r_command:
        db "LOAD", 0x22, 0x22, 0x0D
ram_code_end:

RAM_PAGE_BASIC  equ r_page_basic - ram_code + RAM_CODE
RAM_TAPE_SETUP  equ r_tape_setup - ram_code + RAM_CODE
RAM_TYPE        equ r_type - ram_code + RAM_CODE
RAM_NEXT        equ r_next - ram_code + RAM_CODE
RAM_KEYBOARD    equ r_keyboard - ram_code + RAM_CODE
RAM_COMMAND     equ r_command - ram_code + RAM_CODE
        if ram_code_end - ram_code > RAM_CODE_END - RAM_CODE
        .error The routines for RAM do not fit their space
        endif

text_title:
        db "Mirelt 128K", 0
STRIPES         equ 5
text_stripes:
        ds STRIPES, SLANT
        db 0
stripe_colours:                 ; bright: black, red, yellow, green, cyan, black
        db 0x42, 0x56, 0x74, 0x65, 0x68
text_tape_loader:
        db "Tape Loader", 0
text_48_basic:
        db "48 BASIC", 0
text_hint:
        db "Cursor keys, ENTER, or T or B", 0
text_no_basic:
        db "The BASIC ROM is out of reach:", 0
text_no_basic_why:
        db "turn on Exact Hardware Timing", 0

        if $ > FONT + 8 * ' '
        .error The code runs into the character set
        endif
        ds FONT + 8 * ' ' - $
        include "font.asm"
        if $ != 0x4000
        .error The ROM is not 16 KB
        endif
