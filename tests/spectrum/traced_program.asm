; A program of loops, nested calls, block moves, index registers and bit operations that
; ends in a loop of its own; traced with interrupts off, every line it runs is in the
; assembler's listing.
        ORG 0x8000
start:  DI
        LD SP,0xFF00
        LD IX,table
        LD IY,0x5C3A
        LD B,3
outer:  PUSH BC
        CALL level1
        POP BC
        DJNZ outer
        LD HL,table
        LD DE,0x9000
        LD BC,8
        LDIR
        LD HL,0x9007
        LD DE,0x9107
        LD BC,4
        LDDR
        LD A,(IX+2)
        ADD A,(IX-2)
        LD (IY+0),A
        SET 3,(IX+4)
        RES 0,(IX+4)
        BIT 7,A
        JR NZ,noneg
        NEG
noneg:  RLCA
        DEFB 0xDD       ; a prefix that changes nothing
        RRA
        SLA B
        SRL C
        RL D
        RR E
        EX AF,AF'
        EXX
        LD HL,0x1234
        EXX
        EX DE,HL
        SBC HL,DE
        ADC HL,BC
        IM 1
        LD A,0x3F
        LD I,A
        IN A,(0xFE)
        LD C,0xFE
        IN E,(C)
        OUT (C),E
        LD A,7
        OUT (0xFE),A
        XOR A
        CPL
        SCF
        CCF
        LD HL,table
        LD BC,8
        LD A,0x40
        CPIR
        JP NZ,done
        INC HL
done:   LD (0x9200),HL
        LD DE,(0x9200)
        JP forever
level1: LD A,B
        CALL level2
        ADD A,C
        RET
level2: INC A
        CALL level3
        DEC A
        RET
level3: AND 0x0F
        OR 0x80
        RET NZ
        RET
forever: JR forever
table:  DEFB 0x10,0x20,0x30,0x40,0x50,0x60,0x70,0x80
